// The symbols as printed: how unlike each two shapes look, measured on their pixels at
// print size; that close colours get the most unlike shapes; the blank commonest colour;
// and an assignment fixed by the caller.
#include <QImage>
#include <QPainter>
#include <QTest>

#include "chart/Tidy.h"
#include "chart/qt/ChartPainter.h"
#include "chart/qt/ChartSymbols.h"
#include "tests/support/SampleCharts.h"

namespace tessarine::chart {
namespace {

// No two shapes of the set may share more of their ink than this: a quarter of the pixels
// inked in either must be inked in only one.
constexpr double LeastDifference = 0.25;

double differenceOf(const QImage& first, const QImage& second) {
    int either = 0;
    int one = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const bool a = qGray(first.pixel(x, y)) < 128;
            const bool b = qGray(second.pixel(x, y)) < 128;
            either += a || b;
            one += a != b;
        }
    }
    return either == 0 ? 0.0 : static_cast<double>(one) / either;
}

// The pixels of a cell of the grid that differ from the cell's colour.
int inkedPixels(const QImage& image, const ChartPageLayout& layout, int row, int column, int dpi,
                RGBValue cellColor) {
    const QRectF cell = layout.Cell(row, column);
    const double scale = dpi / 72.0;
    // Inside the cell's lines.
    const QRect inner((cell.topLeft() * scale).toPoint() + QPoint(3, 3),
                      (cell.bottomRight() * scale).toPoint() - QPoint(3, 3));
    const QColor expected(cellColor & 0xFF, (cellColor >> 8) & 0xFF, (cellColor >> 16) & 0xFF);
    int inked = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            inked += image.pixelColor(x, y) != expected;
        }
    }
    return inked;
}

// The row and column of a cell of colour number whose cell is like in two documents.
std::pair<int, int> cellOf(const ChartDocument& document, int number) {
    for (int row = 1; row <= GridSide; ++row) {
        for (int column = 1; column <= GridSide; ++column) {
            if (document.NumberAt(row, column) == number) {
                return {row, column};
            }
        }
    }
    return {0, 0};
}

int commonestOf(const ChartDocument& document) {
    int commonest = 1;
    for (const LegendEntry& entry : document.legend) {
        if (entry.count > document.Entry(commonest).count) {
            commonest = entry.number;
        }
    }
    return commonest;
}

} // namespace

class TestChartSymbols : public QObject {
    Q_OBJECT

private slots:
    // Measured on the printed pixels, each shape is unlike every other one, and unlike it
    // turned by a quarter, a half or three quarters, or mirrored.
    void noShapeIsAnotherTurnedOrMirrored() {
        const std::array<QPainterPath, SymbolCount> shapes = SymbolShapes(1.0);
        for (int a = 0; a < SymbolCount; ++a) {
            const QImage first = PrintedSymbol(shapes[static_cast<std::size_t>(a)]);
            QCOMPARE(PrintedSymbolDifferences()[static_cast<std::size_t>(a)]
                                               [static_cast<std::size_t>(a)],
                     0.0);
            for (int b = 0; b < SymbolCount; ++b) {
                if (a == b) {
                    continue;
                }
                for (const bool mirrored : {false, true}) {
                    for (const int degrees : {0, 90, 180, 270}) {
                        QTransform turn;
                        turn.rotate(degrees);
                        if (mirrored) {
                            turn.scale(-1, 1);
                        }
                        const QImage second =
                            PrintedSymbol(turn.map(shapes[static_cast<std::size_t>(b)]));
                        const double difference = differenceOf(first, second);
                        QVERIFY2(difference >= LeastDifference,
                                 qPrintable(QStringLiteral("shapes %1 and %2 turned %3%4: %5")
                                                .arg(a)
                                                .arg(b)
                                                .arg(degrees)
                                                .arg(mirrored ? " mirrored" : "")
                                                .arg(difference)));
                    }
                }
            }
        }
    }

    // Over the charts of all sixteen palettes, the pairs of colours closer than the
    // chooser's closeness get shapes more unlike than the pairs of the charts on the whole,
    // and the closest pair of every chart gets shapes at least as unlike as the set's
    // median pair.
    void closeColoursGetTheMostUnlikeShapes() {
        const SymbolDifferences& differences = PrintedSymbolDifferences();
        std::vector<double> setPairs;
        for (int a = 0; a < SymbolCount; ++a) {
            for (int b = a + 1; b < SymbolCount; ++b) {
                setPairs.push_back(
                    differences[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]);
            }
        }
        std::nth_element(setPairs.begin(), setPairs.begin() + setPairs.size() / 2, setPairs.end());
        const double median = setPairs[setPairs.size() / 2];

        double closeSum = 0;
        int closeCount = 0;
        double allSum = 0;
        int allCount = 0;
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            const ChartDocument document = testing::SampleDocument(p);
            const SymbolAssignment assignment =
                ChartSymbolAssignment(document, CommonestColour::Marked);
            double closest = 1e9;
            double closestDifference = 0;
            for (int a = 1; a <= palette::ColorsPerPalette; ++a) {
                for (int b = a + 1; b <= palette::ColorsPerPalette; ++b) {
                    if (document.Entry(a).count == 0 || document.Entry(b).count == 0) {
                        continue;
                    }
                    const double colours = palette::Ciede2000(palette::ToLab(document.ColorOf(a)),
                                                              palette::ToLab(document.ColorOf(b)));
                    const double shapes =
                        differences[static_cast<std::size_t>(assignment.SymbolOf(a))]
                                   [static_cast<std::size_t>(assignment.SymbolOf(b))];
                    allSum += shapes;
                    ++allCount;
                    if (colours < SymbolCloseColours) {
                        closeSum += shapes;
                        ++closeCount;
                    }
                    if (colours < closest) {
                        closest = colours;
                        closestDifference = shapes;
                    }
                }
            }
            QVERIFY2(closestDifference >= median,
                     qPrintable(QStringLiteral("palette %1: closest pair %2 below the median %3")
                                    .arg(p)
                                    .arg(closestDifference)
                                    .arg(median)));
        }
        QVERIFY(closeCount > 0);
        QVERIFY2(closeSum / closeCount > allSum / allCount,
                 qPrintable(QStringLiteral("close pairs %1, all pairs %2")
                                .arg(closeSum / closeCount)
                                .arg(allSum / allCount)));
    }

    void commonestColourLeftBlankOnRequest() {
        constexpr int Dpi = 100;
        const ChartDocument document = testing::SampleDocument(7);
        const int commonest = commonestOf(document);
        const auto [row, column] = cellOf(document, commonest);
        const ChartPageLayout layout = LayOutChartPage(PagePoints(ChartPageSize(PaperChoice::A4)));
        const QImage marked = RenderChartImage(document, CellMarks::Symbols, Dpi, PaperChoice::A4);
        const QImage blank =
            RenderChartImage(document, CellMarks::SymbolsBlankCommonest, Dpi, PaperChoice::A4);
        QVERIFY(inkedPixels(marked, layout, row, column, Dpi, document.ColorOf(commonest)) > 0);
        QCOMPARE(inkedPixels(blank, layout, row, column, Dpi, document.ColorOf(commonest)), 0);
        // Another colour keeps a mark.
        const int other = commonest == 1 ? 2 : 1;
        const auto [otherRow, otherColumn] = cellOf(document, other);
        QVERIFY(inkedPixels(blank, layout, otherRow, otherColumn, Dpi, document.ColorOf(other)) >
                0);
    }

    // Two charts of one palette with different counts may choose differently; given one
    // assignment, a colour's cells look the same in both.
    void assignmentFixedByTheCallerIsKept() {
        constexpr int Dpi = 100;
        ChartDocument first = testing::SampleDocument(3);
        CellNumbers numbers = first.numbers;
        std::fill(numbers.begin(), numbers.begin() + 300, 5);
        ChartDocument second = WithNumbers(first, numbers);
        SymbolAssignment fixed;
        for (int number = 1; number <= palette::ColorsPerPalette; ++number) {
            fixed.symbols[static_cast<std::size_t>(number - 1)] = SymbolCount - number;
        }
        first.symbols = fixed;
        second.symbols = fixed;
        QVERIFY(ChartSymbolAssignment(first, CommonestColour::Marked) == fixed);
        QVERIFY(ChartSymbolAssignment(second, CommonestColour::Blank) == fixed);

        const ChartPageLayout layout = LayOutChartPage(PagePoints(ChartPageSize(PaperChoice::A4)));
        const QImage firstImage = RenderChartImage(first, CellMarks::Symbols, Dpi, PaperChoice::A4);
        const QImage secondImage =
            RenderChartImage(second, CellMarks::Symbols, Dpi, PaperChoice::A4);
        const double scale = Dpi / 72.0;
        int compared = 0;
        for (int row = 20; row <= GridSide; ++row) {
            for (int column = 1; column <= GridSide; ++column) {
                const QRect cell(
                    (layout.Cell(row, column).topLeft() * scale).toPoint() + QPoint(2, 2),
                    (layout.Cell(row, column).bottomRight() * scale).toPoint() - QPoint(2, 2));
                QCOMPARE(firstImage.copy(cell), secondImage.copy(cell));
                ++compared;
            }
        }
        QVERIFY(compared > 0);
    }
};

} // namespace tessarine::chart

QTEST_MAIN(tessarine::chart::TestChartSymbols)
#include "test_chart_symbols.moc"
