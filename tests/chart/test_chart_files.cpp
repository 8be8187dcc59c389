// The files the chart painter writes, read back: the numbers of the PDF (through
// pdftotext) and of the SVG's text equal the grid, the PNG has its size and colours, and
// a write that fails leaves nothing behind.
#include <array>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "chart/Legibility.h"
#include "chart/qt/ChartPainter.h"
#include "chart/qt/ChartSymbols.h"
#include "chart/qt/PageMemory.h"
#include "chart/qt/PageThreads.h"
#include "chart/qt/PngFile.h"
#include "platform/qt/EnglishPlurals.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/SampleCharts.h"

#include <png.h>
#include <zlib.h>

namespace tessarine::chart {
namespace {

// A word or text found on a page, at its place in points.
struct PlacedText {
    // In points from the page's top left, the units of the page layout. For a PDF word it is the
    // centre of the word's box, for an SVG text a point just inside the cell from where the text
    // starts, so cellsOf can treat both alike.
    QPointF at;
    QString text;
};

// The layout the read-back tests measure against. It holds only for files written with
// PaperChoice::A4, which is why those tests name the paper and do not leave it to the locale.
const QSizeF A4Points = PagePoints(QPageSize(QPageSize::A4));

// The numbers inside the grid, by the cell that holds each; a cell with two texts or a
// text outside every cell is a failure.
QMap<int, QString> cellsOf(const QList<PlacedText>& texts, const ChartPageLayout& layout,
                           int* outside) {
    // Keyed by the cell's place counted from 0 along the rows: row 1, column 1 is 0, row 2, column
    // 1 is 32, and row 32, column 32 is 1023. compareWithGrid uses the same formula, so the two
    // must change together.
    QMap<int, QString> cells;
    *outside = 0;
    for (const PlacedText& placed : texts) {
        // Caption, legend and the numbers along the edges lie outside the grid and are passed
        // over, so a caller can hand in all the texts of a page unsorted.
        if (!layout.grid.contains(placed.at)) {
            continue;
        }
        // The cast cuts off the fraction, which gives the right cell because contains() has ruled
        // out negative offsets. With cells 15 points wide, a text 40 points right of the grid's
        // edge gives 40 / 15 = 2.67, cut to 2, so column 3.
        const int column =
            1 + static_cast<int>((placed.at.x() - layout.grid.left()) / layout.cellSide);
        const int row = 1 + static_cast<int>((placed.at.y() - layout.grid.top()) / layout.cellSide);
        const int key = (row - 1) * GridSide + column - 1;
        // A second text in the same cell raises the count, and the insert below then replaces the
        // first text. The map alone would hide such a double, so callers check the count as well
        // as the cells.
        if (cells.contains(key)) {
            ++*outside;
        }
        cells.insert(key, placed.text);
    }
    return cells;
}

// The size is compared first, then each number, and the first wrong cell ends the comparison.
// QCOMPARE and QFAIL by default return from this function only: the test is marked as failed, but
// its caller runs on.
void compareWithGrid(const QMap<int, QString>& cells, const ChartDocument& document) {
    QCOMPARE(cells.size(), GridCells);
    for (int row = 1; row <= GridSide; ++row) {
        for (int column = 1; column <= GridSide; ++column) {
            const QString expected = QString::number(document.NumberAt(row, column));
            // A cell that is not in the map gives an empty string here, which equals no number, so
            // a gap is reported with its row and column like a wrong number.
            const QString found = cells.value((row - 1) * GridSide + column - 1);
            if (found != expected) {
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3 instead of %4")
                                     .arg(row)
                                     .arg(column)
                                     .arg(found, expected)));
            }
        }
    }
}

// pdftotext's words with their boxes, in points from the page's top left.
QList<PlacedText> pdfWords(const QString& pdf, int page, QString* text = nullptr) {
    // With the same page as first and last, only that page is read, and the final dash sends the
    // result to standard output, so no second file is needed. The wait is limited to 30 seconds,
    // so a hanging program cannot hold up the tests for good.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                   QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Compiled once and kept for later calls. It captures the four edges of the box and then the
    // word, which stays as it stands in the markup: an escaped character is not turned back.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PlacedText> words;
    QStringList all;
    for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
        // The centre is used because it lies well inside the cell whether the number has one digit
        // or two, while an edge of the box could come close to the cell's line. A box from x 100
        // to 110 gives 105.
        const QPointF centre((match.captured(1).toDouble() + match.captured(3).toDouble()) / 2,
                             (match.captured(2).toDouble() + match.captured(4).toDouble()) / 2);
        words.push_back({centre, match.captured(5)});
        all << match.captured(5);
    }
    // The words are joined by single spaces in the order pdftotext lists them, so a phrase such as
    // "Copy plan" can be searched for although its two words are separate entries.
    if (text != nullptr) {
        *text = all.join(QLatin1Char(' '));
    }
    return words;
}

// A device that takes a few bytes and then fails, as a full disk does.
class FullDevice final : public QIODevice {
public:
    // Opened here, because QIODevice refuses writes to a device that is not open before writeData
    // is ever asked, and the test would then see another error than the one set below.
    explicit FullDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override {
        // A write is taken whole or not at all. With room for 100 bytes, a write of 60 leaves 40,
        // and one of 41 then fails and leaves the room as it was. The error text is what the
        // writer is expected to pass on.
        if (length > room_) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        room_ -= length;
        return length;
    }

private:
    qint64 room_;
};

// The pixels of a PNG as libpng decodes them, as 8-bit RGB, or a null image when libpng
// finds the file broken.
QImage decodedByLibpng(const QByteArray& png) {
    // libpng wants the structure zeroed and its version set before the first call. The order after
    // that is fixed too: the begin call fills in width and height, then the format is chosen and
    // memory of that size made, and the finish call decodes into it.
    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&decoded, png.constData(),
                                         static_cast<std::size_t>(png.size())) == 0) {
        return {};
    }
    decoded.format = PNG_FORMAT_RGB;
    QImage image(static_cast<int>(decoded.width), static_cast<int>(decoded.height),
                 QImage::Format_RGB888);
    // The row length must come from the image, since QImage pads each row to a multiple of four
    // bytes: five RGB pixels take 15 bytes, but the next row starts after 16. A length worked out
    // from the width would skew the picture.
    if (png_image_finish_read(&decoded, nullptr, image.bits(),
                              static_cast<png_int_32>(image.bytesPerLine()), nullptr) == 0) {
        png_image_free(&decoded);
        return {};
    }
    return image;
}

// Gives the path on success and an empty string on failure, after printing the reason, so tests
// check for an empty path. The file lives only as long as the folder object, which removes its
// contents when it is destroyed; the caller must keep it until the reading is done.
QString write(const ChartDocument& document, const QTemporaryDir& folder, const QString& name,
              ChartFileOptions options) {
    const QString path = folder.filePath(name);
    if (const auto written = WriteChartFile(document, path, options); !written) {
        qWarning("%s", qPrintable(written.error()));
        return {};
    }
    return path;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// _data at its end, and initTestCase before them all. Enumerations travel through the rows as int
// and are cast back in the test. Where it can, a test reads the output with something other than
// the code that wrote it: pdftotext, an XML reader, libpng or zlib.
class ChartFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // As both programs have it from their start.
        platform::EnglishPlurals::InstallForProgram();
    }

    // The caption counts the colours used and the legend each colour's cells, in the
    // singular for one.
    void countsReadInTheSingularForOne_data() {
        QTest::addColumn<int>("usedColours");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("single");
        QTest::newRow("one colour") << 1 << "32 \u00D7 32 cells, 1 colour"
                                    << "";
        QTest::newRow("two colours, a single cell") << 2 << "32 \u00D7 32 cells, 2 colours"
                                                    << ">1 cell<";
    }

    void countsReadInTheSingularForOne() {
        QFETCH(int, usedColours);
        QFETCH(QString, caption);
        QFETCH(QString, single);
        // The table is indexed by palette, then column, then row. All 1024 cells of palette 3 get
        // choice 4, so that colour's legend entry has to count the whole grid.
        palette::ColorChoiceTable choices;
        for (int row = 1; row <= 32; ++row) {
            for (int column = 1; column <= 32; ++column) {
                choices(3, column, row) = 4;
            }
        }
        if (usedColours == 2) {
            // One cell changes colour, which splits the count into 1023 and 1, the one case where
            // the legend needs the singular.
            choices(3, 5, 6) = 9;
        }
        const ChartDocument document =
            MakeChartDocument(testing::StartupPalettes(), choices, 3, "Closest Color", "one.png");
        QBuffer svg;
        svg.open(QIODevice::WriteOnly);
        const auto written = WriteChart(svg, document, {.format = ChartFormat::Svg});
        // The message is chosen by a condition because error() may be asked only of a failed
        // result, and the macro's message may be evaluated even when the check passes.
        QVERIFY2(written, written ? "" : qPrintable(written.error()));
        const QString text = QString::fromUtf8(svg.data());
        QVERIFY2(text.contains(caption), qPrintable(caption));
        QVERIFY(!text.contains(QStringLiteral("(s)")));
        // The angle brackets tie the match to a whole text element, so "11 cells" is not mistaken
        // for "1 cells". The space before "1 colours" does the same for a count such as 21.
        QVERIFY(!text.contains(QStringLiteral(">1 cells<")) &&
                !text.contains(QStringLiteral(" 1 colours")));
        if (!single.isEmpty()) {
            QVERIFY(text.contains(single));
            QVERIFY(text.contains(QStringLiteral(">1023 cells<")));
        } else {
            QVERIFY(text.contains(QStringLiteral(">1024 cells<")));
        }
    }

    void pdfNumbersReadBackAsTheGrid_data() {
        QTest::addColumn<int>("palette");
        QTest::newRow("palette 7") << 7;
        QTest::newRow("palette 15, with twins") << 15;
    }

    void pdfNumbersReadBackAsTheGrid() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext (poppler-utils) is not installed; the PDF's text is not read back.");
        }
        QFETCH(int, palette);
        const ChartDocument document = testing::SampleDocument(palette);
        QTemporaryDir folder;
        const QString pdf = write(document, folder, QStringLiteral("chart.pdf"),
                                  {.format = ChartFormat::Pdf, .paper = PaperChoice::A4});
        QVERIFY(!pdf.isEmpty());
        QString pageText;
        int doubles = 0;
        // The words of the first page go through cellsOf with the A4 layout, which keeps the ones
        // in the grid, while the same call to pdfWords hands back the full text for the caption
        // and legend checks below. The count of doubles is valid only after this statement.
        const QMap<int, QString> cells =
            cellsOf(pdfWords(pdf, 1, &pageText), LayOutChartPage(A4Points), &doubles);
        QCOMPARE(doubles, 0);
        compareWithGrid(cells, document);
        // The caption and the legend are text too.
        QVERIFY(pageText.contains(QStringLiteral("Palette %1/16").arg(palette)));
        QVERIFY(pageText.contains(QStringLiteral("sample.png")));
        for (const LegendEntry& entry : document.legend) {
            QVERIFY2(pageText.contains(QString::fromStdString(HexText(entry.color))),
                     qPrintable(QString::fromStdString(HexText(entry.color))));
        }
        if (palette == 15) {
            QVERIFY(pageText.contains(QStringLiteral("twin of 5")));
        }
        // The second page carries the copy plan.
        QString planText;
        pdfWords(pdf, 2, &planText);
        QVERIFY(planText.contains(QStringLiteral("Copy plan")));
        QVERIFY(planText.contains(QStringLiteral("fill the whole grid.")));
        // Steps are indexed from 0, so this is the second one, and it needs at least one row for
        // front(). Its text is found only if its parts are separated by single spaces, as pdfWords
        // joins the words.
        const RowRuns& firstRuns = document.plan.steps[1].rows.front();
        QVERIFY(planText.contains(QString::fromStdString(firstRuns.Text())));
    }

    void pdfWithSymbolsHasNoNumbersInTheGrid() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext (poppler-utils) is not installed; the PDF's text is not read back.");
        }
        QTemporaryDir folder;
        const QString pdf = write(
            testing::SampleDocument(), folder, QStringLiteral("symbols.pdf"),
            {.format = ChartFormat::Pdf, .marks = CellMarks::Symbols, .paper = PaperChoice::A4});
        QVERIFY(!pdf.isEmpty());
        int doubles = 0;
        // Symbols are drawn as shapes, so pdftotext finds no words for them. The caption and
        // legend still hold text, but outside the grid, where cellsOf passes over it; the expected
        // number is therefore exactly zero.
        QCOMPARE(cellsOf(pdfWords(pdf, 1), LayOutChartPage(A4Points), &doubles).size(), 0);
    }

    void svgTextReadsBackAsTheGrid() {
        const ChartDocument document = testing::SampleDocument(2);
        QTemporaryDir folder;
        const QString svg = write(document, folder, QStringLiteral("chart.svg"),
                                  {.format = ChartFormat::Svg, .paper = PaperChoice::A4});
        QVERIFY(!svg.isEmpty());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QList<PlacedText> texts;
        QRectF viewBox;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("svg")) {
                const QStringList box = xml.attributes()
                                            .value(QLatin1String("viewBox"))
                                            .toString()
                                            .split(QLatin1Char(' '));
                // Checked before the four parts are used by index. The viewBox stands on the root
                // element, so it is known before the first text element needs it for its scale.
                QCOMPARE(box.size(), 4);
                viewBox = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(),
                                 box[3].toDouble());
            } else if (xml.name() == QLatin1String("g")) {
                // Every group draws untransformed: text positions are page positions.
                const QString transform =
                    xml.attributes().value(QLatin1String("transform")).toString();
                // The x and y of a text are read below without applying any transform of the
                // groups around it. A group that moved or scaled its contents would put the
                // numbers in the wrong cells here, though the picture looked right.
                QVERIFY(transform.isEmpty() || transform == QLatin1String("matrix(1,0,0,1,0,0)"));
            } else if (xml.name() == QLatin1String("text")) {
                const double x = xml.attributes().value(QLatin1String("x")).toDouble();
                const double y = xml.attributes().value(QLatin1String("y")).toDouble();
                // Must come after x and y are read, because it moves the reader on to the
                // element's end, where the attributes are gone. An element nested inside the text
                // raises an error, which the check after the loop reports.
                const QString text = xml.readElementText();
                // The text starts a little right of its cell's left edge and its baseline
                // lies a little above the cell's bottom; one point in sits inside the cell.
                const double scale = A4Points.width() / viewBox.width();
                // The scale turns viewBox units into points. If the viewBox were twice as wide as
                // the page in points, the scale would be 0.5, and a text at x 200 would land at
                // 100, then at 101 with the point added to step inside the cell.
                texts.push_back({QPointF(x * scale + 1, y * scale - 1), text});
            }
        }
        QVERIFY(!xml.hasError());
        QVERIFY(viewBox.width() > 0);
        int doubles = 0;
        const QMap<int, QString> cells = cellsOf(texts, LayOutChartPage(A4Points), &doubles);
        QCOMPARE(doubles, 0);
        compareWithGrid(cells, document);
    }

    void markupInThePictureNameStaysText() {
        // The name holds both an element and a piece that already looks escaped. It must read back
        // character for character, so the ampersand has to be escaped exactly once: left alone,
        // "&amp;" would read back as a bare ampersand.
        const std::string name = "<svg onload=\"x()\">&amp;.png";
        const ChartDocument document = testing::SampleDocument(4, name);
        QTemporaryDir folder;
        const QString svg = write(document, folder, QStringLiteral("chart.svg"),
                                  {.format = ChartFormat::Svg, .paper = PaperChoice::A4});
        QVERIFY(!svg.isEmpty());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString title;
        QStringList texts;
        int svgElements = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("svg")) {
                ++svgElements;
            } else if (xml.name() == QLatin1String("title")) {
                title = xml.readElementText();
            } else if (xml.name() == QLatin1String("text")) {
                texts << xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Only the root may count. If the name's angle bracket reached the file unescaped, the
        // reader would meet a second svg element or stop with an error.
        QCOMPARE(svgElements, 1);
        QVERIFY(title.endsWith(QString::fromStdString(name)));
        QVERIFY(texts.contains(QStringLiteral("Closest Color \u00B7 picture: ") +
                               QString::fromStdString(name)));
    }

    void pngHasThePageAtItsResolution_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QSize>("size");
        // A4 is 210 by 297 mm: 210 / 25.4 * 300 = 2480.3 and 297 / 25.4 * 300 = 3507.9, each
        // rounded to the nearest pixel. A page width first rounded to 595 points would give only
        // 2479, so these numbers also show that no precision is lost on the way.
        QTest::newRow("A4 at 300 dpi") << 300 << int(PaperChoice::A4) << QSize(2480, 3508);
        QTest::newRow("A4 at 72 dpi") << 72 << int(PaperChoice::A4) << QSize(595, 842);
        QTest::newRow("Letter at 100 dpi") << 100 << int(PaperChoice::Letter) << QSize(850, 1100);
    }

    void pngHasThePageAtItsResolution() {
        QFETCH(int, dpi);
        QFETCH(int, paper);
        QFETCH(QSize, size);
        const ChartDocument document = testing::SampleDocument(9);
        QTemporaryDir folder;
        const QString png = write(
            document, folder, QStringLiteral("chart.png"),
            {.format = ChartFormat::Png, .dpi = dpi, .paper = static_cast<PaperChoice>(paper)});
        QVERIFY(!png.isEmpty());
        const QImage image(png);
        QCOMPARE(image.size(), size);
        // A PNG stores its resolution in whole pixels per metre. 300 dpi becomes 11811, and 11811
        // * 0.0254 is 299.9994, so the value has to be rounded before it is compared.
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), dpi);
        // Near a cell's top left corner, clear of its lines and its number, the cell shows
        // its colour exactly.
        const ChartPageLayout layout =
            LayOutChartPage(PagePoints(ChartPageSize(static_cast<PaperChoice>(paper))));
        // Row first, then column: both ends of the grid's diagonal and two cells between, so an
        // error in cell size that adds up across the page shows in the last one. Only the first
        // pair names its type, from which the others take theirs.
        for (const auto& [row, column] : {std::pair{1, 1}, {16, 17}, {32, 32}, {9, 3}}) {
            const QPointF corner = layout.Cell(row, column).topLeft() +
                                   QPointF(layout.cellSide * 0.2, layout.cellSide * 0.2);
            // The layout is in points, 72 to the inch, so a point's place times dpi / 72 is its
            // pixel: at 300 dpi, 72 points are 300 pixels.
            const QColor shown = image.pixelColor((corner * dpi / 72.0).toPoint());
            const RGBValue expected = document.ColorOf(document.NumberAt(row, column));
            // RGBValue keeps red in the lowest byte, then green, then blue, the reverse of Qt's
            // QRgb, so the value is put together by hand. Red 10, green 20 and blue 30 give 10 +
            // 5120 + 1966080 = 1971210.
            QCOMPARE(shown.red() + 256 * shown.green() + 65536 * shown.blue(), expected);
        }
    }

    void pngHoldsExactlyThePageImage_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("marks");
        QTest::addColumn<bool>("copied");
        // The rows are compressed in bands, each against the rows above it.
        QTest::newRow("numbers, A4 at 300 dpi")
            << 300 << int(PaperChoice::A4) << int(CellMarks::Numbers) << false;
        QTest::newRow("symbols and copied cells, Letter at 450 dpi")
            << 450 << int(PaperChoice::Letter) << int(CellMarks::Symbols) << true;
        // The resolutions also vary the width modulo four, the number of pixels filtered at a
        // time: 2480 pixels leave none over, Letter at 450 dpi is 3825 pixels and leaves one, and
        // A4 at 37 dpi is 306 and leaves two.
        QTest::newRow("numbers and copied cells, A4 at 37 dpi")
            << 37 << int(PaperChoice::A4) << int(CellMarks::Numbers) << true;
    }

    void pngHoldsExactlyThePageImage() {
        QFETCH(int, dpi);
        QFETCH(int, paper);
        QFETCH(int, marks);
        QFETCH(bool, copied);
        ChartDocument document = testing::SampleDocument(5);
        // Marks cells 0, 7, 14 and so on as copied. When the row asks for no copied cells, the
        // condition is false at the start and the document stays as it was.
        for (std::size_t cell = 0; copied && cell < document.copied.size(); cell += 7) {
            document.copied.set(cell);
        }
        const ChartFileOptions options{.format = ChartFormat::Png,
                                       .marks = static_cast<CellMarks>(marks),
                                       .dpi = dpi,
                                       .paper = static_cast<PaperChoice>(paper)};
        // Qt draws large letters slightly differently the first time a thread draws them at a
        // size; a page drawn once before puts the file and the image on an equal footing.
        RenderChartImage(document, options.marks, dpi, options.paper);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        const auto written = WriteChart(buffer, document, options);
        QVERIFY2(written, qPrintable(written ? QString() : written.error()));
        // Converted to three bytes a pixel because QImage counts images of different formats as
        // unequal, and because decodedByLibpng delivers this format. The fourth byte of the page's
        // own format holds no colour and is not in the comparison.
        const QImage page = RenderChartImage(document, options.marks, dpi, options.paper)
                                .convertToFormat(QImage::Format_RGB888);
        QCOMPARE(QImage::fromData(buffer.data(), "PNG").convertToFormat(QImage::Format_RGB888),
                 page);
        QCOMPARE(decodedByLibpng(buffer.data()), page);

        // Comes last on purpose: both decoders have compared the pixels by now, so a machine
        // without pngcheck skips only the check of the file's structure.
        const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
        if (pngcheck.isEmpty()) {
            QSKIP("no pngcheck to check the file's chunks with");
        }
        QTemporaryDir folder;
        const QString path =
            tessarine::testing::written(folder, QStringLiteral("chart.png"), buffer.data());
        QProcess check;
        check.start(pngcheck, {QStringLiteral("-q"), path});
        QVERIFY(check.waitForFinished());
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    }

    void aWhiteImageNeedsNoWhitePage() {
        // The page's image is filled with white before the chart is drawn on it; the page's
        // own white, drawn over that, would change nothing.
        const ChartDocument document = testing::SampleDocument(3);
        for (const int dpi : {37, 100, 300}) {
            const QImage drawn =
                RenderChartImage(document, CellMarks::Numbers, dpi, PaperChoice::A4);
            QImage painted(drawn.size(), QImage::Format_RGB32);
            // A painter takes its logical resolution from the image it draws on. Without the same
            // values here, sizes that depend on the device could differ, and the comparison would
            // fail for a reason that has nothing to do with the white page.
            painted.setDotsPerMeterX(drawn.dotsPerMeterX());
            painted.setDotsPerMeterY(drawn.dotsPerMeterY());
            painted.fill(Qt::white);
            QPainter painter(&painted);
            ChartPainter(document, CellMarks::Numbers, PagePoints(QPageSize(QPageSize::A4)))
                .PaintChart(painter, PageGround::PaintWhite);
            painter.end();
            QCOMPARE(painted, drawn);
        }
    }

    void pngIsTheSameOnAnyNumberOfThreads() {
        QImage image =
            RenderChartImage(testing::SampleDocument(), CellMarks::Numbers, 150, PaperChoice::A4);
        // A few pixels that differ from the row above in every channel, the last pixel of
        // all among them, to test the filter's arithmetic modulo 256.
        image.setPixel(0, 0, qRgb(1, 2, 3));
        // If the row above is white and is subtracted, 3 becomes 3 - 255 = -252, stored as 4
        // modulo 256. The reader adds 4 + 255 = 259, which is 3 again. Arithmetic that clamped at
        // 0 would lose the value.
        image.setPixel(image.width() - 1, image.height() - 1, qRgb(250, 3, 129));
        image.setPixel(image.width() / 2, image.height() / 2, qRgb(255, 0, 1));
        QByteArray first;
        for (const int threads : {1, 2, 3, MostPageThreads}) {
            QBuffer buffer;
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            const auto written = WritePng(buffer, image, threads);
            QVERIFY2(written, qPrintable(written ? QString() : written.error()));
            // The first round, on one thread, gives the file that the others are measured by. Its
            // pixels are checked once; the later rounds must match it byte for byte, which is
            // stricter than equal pixels, since the same image can be compressed in many ways.
            if (first.isEmpty()) {
                first = buffer.data();
                QCOMPARE(decodedByLibpng(first), image.convertToFormat(QImage::Format_RGB888));
            }
            QVERIFY2(buffer.data() == first, qPrintable(QString::number(threads)));
        }
    }

    // A batch's pages reuse the memory of the pages before: what the last page drew there
    // must not show through, no more than a few pages' memory may be kept, and all of it
    // goes back when the batch ends.
    void keptPageMemoryIsReusedAndGivenBack() {
        const auto page = [](CellMarks marks, int dpi = 300) {
            return RenderChartImage(testing::SampleDocument(), marks, dpi, PaperChoice::A4);
        };
        const QImage fresh = page(CellMarks::Numbers);
        QCOMPARE(KeptPageCount(), 0); // nobody asked for memory to be kept
        {
            // Memory is kept only while this object lives. It is never used by name, but the inner
            // blocks must stay inside its scope, and the last check of the test stands after its
            // end.
            const PageMemoryReuse batch;
            {
                const QImage symbols = page(CellMarks::Symbols);
                QVERIFY(symbols != fresh);
            }
            // Each inner block ends the life of its images, and only then does their memory count
            // as kept. While an image is in use its memory is not in the count, which is why the
            // count falls to 0 when the next page takes it.
            QCOMPARE(KeptPageCount(), 1);
            {
                const QImage reused = page(CellMarks::Numbers);
                QCOMPARE(KeptPageCount(), 0);
                QCOMPARE(reused, fresh);
                const QImage second = page(CellMarks::Numbers);
                const QImage third = page(CellMarks::Numbers);
                // The first reused page is still alive, so these two had nothing kept to take and
                // must each have their own memory. constBits() is asked because bits() could give
                // an image a fresh copy and so hide memory that was shared.
                QVERIFY(second.constBits() != third.constBits());
            }
            // Two 300 dpi pages fit under the bound, the third goes back.
            QCOMPARE(KeptPageCount(), 2);
            {
                // Another size: the kept pages of the old one go back first.
                const QImage smaller = page(CellMarks::Numbers, 150);
                QCOMPARE(KeptPageCount(), 0);
            }
            QCOMPARE(KeptPageCount(), 1);
            // A page larger than the bound is never kept.
            { const QImage large = page(CellMarks::Numbers, 600); }
            // Two things bring this to 0: asking for the large size gave back the kept 150 dpi
            // page, and the large page itself, about 139 MB, was not kept when it was released.
            QCOMPARE(KeptPageCount(), 0);
        }
        QCOMPARE(KeptPageCount(), 0);
    }

    // Lengths around the 32-byte chunks and zlib's 5552-byte blocks, bytes of all 255 (the
    // largest sums) and at random, continued from a fresh sum and from one far along.
    void adler32IsZlibs() {
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 random(25);
        std::vector<unsigned char> noise(std::size_t{1} << 20);
        for (unsigned char& byte : noise) {
            byte = static_cast<unsigned char>(random());
        }
        const std::vector<unsigned char> full(noise.size(), 255);
        // An Adler-32 value holds two sums modulo 65521, one in each half. 1 is the start of a new
        // sum, 0xFFF0FFF0 has both halves at 65520, the largest they can be, and the last has only
        // its lower half set, at 26515. All three are valid states to go on from.
        for (const std::uint32_t start : {1U, 0xFFF0FFF0U, 0x12345678U % 65521U}) {
            // 173 chunks of 32 bytes make 5536, the most whole chunks that fit in a block of 5552,
            // so 5535 stops one byte short of them. 5552 and 5553 end on the block's edge and one
            // past it, and the last length is the whole of the noise.
            for (const std::size_t length : std::initializer_list<std::size_t>{
                     0, 1, 31, 32, 33, 5535, 5552, 5553, 100003, std::size_t{1} << 20}) {
                for (const std::vector<unsigned char>* bytes :
                     std::array<const std::vector<unsigned char>*, 2>{&noise, &full}) {
                    const std::uint32_t expected = static_cast<std::uint32_t>(
                        adler32_z(start, bytes->data(), static_cast<z_size_t>(length)));
                    QCOMPARE(Adler32(start, std::span(*bytes).first(length)), expected);
                }
            }
        }
    }

    // Rows are filtered four pixels at a time and the rest one by one: widths on either side
    // of that, and every byte value, come out of the file as they went in.
    void pngOfAnyWidthHoldsItsPixels() {
        std::mt19937 random(4);
        for (const int width : {1, 2, 3, 4, 5, 7, 8, 9, 34}) {
            QImage image(width, 3, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < width; ++x) {
                    // The fourth byte is set to 255, as QImage expects of this format. The three
                    // colour bytes stay random, so differences between rows wrap around in both
                    // directions.
                    image.setPixel(x, y, static_cast<QRgb>(random()) | 0xFF000000U);
                }
            }
            QBuffer buffer;
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(WritePng(buffer, image, 1));
            QCOMPARE(decodedByLibpng(buffer.data()), image.convertToFormat(QImage::Format_RGB888));
        }
    }

    void theFifteenSymbolsDiffer() {
        const std::array<QPainterPath, palette::ColorsPerPalette> symbols = ChartSymbols(28);
        QList<QImage> drawn;
        for (const QPainterPath& symbol : symbols) {
            QImage image(32, 32, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // A symbol drawn around the origin moves to the middle of the image. With a size of 28
            // it reaches 14 pixels each way from 16, which leaves two pixels at each edge and the
            // corner pixel white.
            painter.fillPath(symbol.translated(16, 16), Qt::black);
            painter.end();
            // Each fits its cell and leaves some of it white.
            QVERIFY(symbol.boundingRect().width() <= 28.5 &&
                    symbol.boundingRect().height() <= 28.5);
            QImage blank(32, 32, QImage::Format_RGB32);
            blank.fill(Qt::white);
            QVERIFY(image != blank);
            QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
            drawn.push_back(image);
        }
        // The second index starts after the first, so each pair is compared once and no symbol
        // with itself: 105 pairs for 15 symbols. The message counts from 1.
        for (int a = 0; a < drawn.size(); ++a) {
            for (int b = a + 1; b < drawn.size(); ++b) {
                QVERIFY2(drawn[a] != drawn[b],
                         qPrintable(QStringLiteral("symbols %1 and %2").arg(a + 1).arg(b + 1)));
            }
        }
    }

    void localPaperFollowsTheLocale() {
        // The locale is passed in, so the result does not depend on the machine's settings. The
        // two English locales below and here give different papers, which shows that the country
        // decides and not the language.
        QCOMPARE(ChartPageSize(PaperChoice::Local, QLocale(QLocale::English, QLocale::UnitedStates))
                     .id(),
                 QPageSize::Letter);
        QCOMPARE(ChartPageSize(PaperChoice::Local, QLocale(QLocale::German, QLocale::Germany)).id(),
                 QPageSize::A4);
        QCOMPARE(
            ChartPageSize(PaperChoice::Local, QLocale(QLocale::English, QLocale::UnitedKingdom))
                .id(),
            QPageSize::A4);
        QCOMPARE(ChartPageSize(PaperChoice::Letter).id(), QPageSize::Letter);
    }

    void gridFillsTheWidthBetweenTheMargins() {
        for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter}) {
            const QSizeF page = PagePoints(QPageSize(id));
            const ChartPageLayout layout = LayOutChartPage(page);
            // Two bands of numbers and 32 cells span the width inside the margins.
            QVERIFY(qAbs(layout.cellSide * 34 - layout.content.width()) < 0.01);
            QVERIFY(layout.content.contains(layout.legend));
            // The band of numbers below the grid is one cell high, so the legend must start lower
            // than that. The caption keeps the same distance above, where the other band stands.
            QVERIFY(layout.legend.top() > layout.grid.bottom() + layout.cellSide);
            QVERIFY(layout.caption.bottom() < layout.grid.top() - layout.cellSide);
        }
    }

    void failedWritesLeaveNoFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder, PDF")
            << "missing/chart.pdf" << int(ChartFormat::Pdf) << 300 << "No such file or directory";
        QTest::newRow("missing folder, PNG")
            << "missing/chart.png" << int(ChartFormat::Png) << 300 << "No such file or directory";
        QTest::newRow("missing folder, SVG")
            << "missing/chart.svg" << int(ChartFormat::Svg) << 300 << "No such file or directory";
        QTest::newRow("a folder of that name") << "folder" << int(ChartFormat::Pdf) << 300 << "";
        QTest::newRow("resolution too high")
            << "big.png" << int(ChartFormat::Png) << 5000 << "resolution";
        QTest::newRow("resolution too low")
            << "tiny.png" << int(ChartFormat::Png) << 0 << "resolution";
    }

    void failedWritesLeaveNoFile() {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(int, dpi);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        // Taken after the subfolder is made, so that it is in both lists. Hidden entries are
        // included because a temporary file may have a name that starts with a dot, and would
        // otherwise be missed.
        const QStringList before =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString path = folder.filePath(name);
        const auto written =
            WriteChartFile(testing::SampleDocument(), path,
                           {.format = static_cast<ChartFormat>(format), .dpi = dpi});
        QVERIFY(!written);
        const QString error = written.error();
        // The user must be able to tell which file failed, so the full path has to stand in quotes
        // in the message, along with the reason.
        QVERIFY2(error.contains(QStringLiteral("\"%1\"").arg(path)), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Nothing new in the folder, not even a temporary file.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
        // The row that writes to the name "folder" must not have replaced the folder with a file;
        // the lists of names above would look the same if it had.
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("folder"))).isDir());
    }

    void aPngOnAFullDeviceFailsWithTheReason() {
        const QImage page =
            RenderChartImage(testing::SampleDocument(), CellMarks::Numbers, 72, PaperChoice::A4);
        // No room at all fails on the first write. 100 bytes would hold the signature and header,
        // which take 33, and 20000 lets the writer get further, so an error late in the work has
        // to come back as well as an early one.
        for (const qint64 room : {0, 100, 20000}) {
            FullDevice device(room);
            const auto written = WritePng(device, page);
            QVERIFY(!written);
            QCOMPARE(written.error(), QStringLiteral("No space left on device"));
        }
        // 64 MiB is far more than the page needs, as its 595 by 842 pixels take about 1.5 MB even
        // uncompressed. The success shows that the failures above came from the lack of room and
        // not from this kind of device.
        FullDevice roomy(1 << 26);
        QVERIFY(WritePng(roomy, page));
    }

    void everyFormatGoesIntoAnyDevice_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("PDF") << int(ChartFormat::Pdf) << QByteArray("%PDF-");
        QTest::newRow("SVG") << int(ChartFormat::Svg) << QByteArray("<?xml");
        // The fixed eight bytes that open every PNG. None of them is zero, so the text can be
        // handed to QByteArray without a length.
        QTest::newRow("PNG") << int(ChartFormat::Png) << QByteArray("\x89PNG\r\n\x1a\n");
    }

    void everyFormatGoesIntoAnyDevice() {
        QFETCH(int, format);
        QFETCH(QByteArray, start);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(WriteChart(buffer, testing::SampleDocument(),
                           {.format = static_cast<ChartFormat>(format), .dpi = 72}));
        QVERIFY(buffer.data().startsWith(start));
    }

    void failedWriteKeepsTheOldFile() {
        QTemporaryDir folder;
        const QString path = tessarine::testing::written(folder, QStringLiteral("chart.png"),
                                                         QByteArray("old contents"));
        QFile old(path);
        // The resolution is refused, and the file that was there must survive that. It is opened
        // for reading only afterwards, so the contents compared below are those on the disk after
        // the failed write.
        QVERIFY(!WriteChartFile(testing::SampleDocument(), path,
                                {.format = ChartFormat::Png, .dpi = 100000}));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old contents"));
        // A write that works replaces the file whole.
        old.close();
        QVERIFY(WriteChartFile(testing::SampleDocument(), path,
                               {.format = ChartFormat::Png, .dpi = 50}));
        // The old contents were no image, so a picture that loads proves that the new file took
        // their place.
        QVERIFY(!QImage(path).isNull());
    }

    void aFullDiskSaysSoAndLeavesNoFile_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("sync");
        for (const auto& [name, format] :
             {std::pair{"PNG", ChartFormat::Png}, {"SVG", ChartFormat::Svg}}) {
            QTest::addRow("%s, synced", name) << int(format) << int(FileSync::EachFile);
            QTest::addRow("%s, in a batch", name) << int(format) << int(FileSync::Deferred);
        }
    }

    void aFullDiskSaysSoAndLeavesNoFile() {
        QFETCH(int, format);
        QFETCH(int, sync);
        QTemporaryDir folder;
        const QString disk = folder.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        // Mounting needs root, and without it the mount is not even tried. The file system holds
        // 64 KB, and any result but 0, a missing mount program included, skips the test.
        if (geteuid() != 0 ||
            QProcess::execute(QStringLiteral("mount"),
                              {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}) != 0) {
            QSKIP("no small file system can be mounted here");
        }
        const auto result = WriteChartFile(
            testing::SampleDocument(), disk + QStringLiteral("/chart"),
            {.format = static_cast<ChartFormat>(format), .sync = static_cast<FileSync>(sync)});
        // The result and the folder's contents are stored first and checked only after the
        // unmount. A failed check returns from the test at once, and would leave the file system
        // mounted inside a folder that is about to be removed.
        const bool written = result.has_value();
        const QString error = written ? QString() : result.error();
        // Must be read before the unmount: after it, the path shows the empty folder underneath,
        // and a file left behind would go unnoticed.
        const QStringList left =
            QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QProcess::execute(QStringLiteral("umount"), {disk});
        QVERIFY(!written);
        QVERIFY2(error.contains(QStringLiteral("No space left on device")), qPrintable(error));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    void svgTextIsValidXmlWhateverTheName() {
        // Control characters and the two non-characters that XML 1.0 allows nowhere, with
        // the markup characters that it allows escaped.
        const std::string name = "odd\x01\x1f\xef\xbf\xbe\xef\xbf\xbf<&\"name\".png";
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(WriteChart(buffer, testing::SampleDocument(7, name), {.format = ChartFormat::Svg}));
        QXmlStreamReader reader(buffer.data());
        QString title;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement &&
                reader.name() == QStringLiteral("title")) {
                title = reader.readElementText();
            }
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        // The two control characters and the two non-characters are dropped with nothing in their
        // place, while the markup characters come back unchanged. Only the end is compared,
        // because the title has other words before the name.
        QVERIFY2(title.endsWith(QStringLiteral("odd<&\"name\".png")), qPrintable(title));
        if (const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
            !xmllint.isEmpty()) {
            QProcess check;
            check.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("-")});
            check.write(buffer.data());
            // xmllint reads its standard input to the end, so the channel has to be closed.
            // Otherwise it would go on waiting for more, and the wait below would run out.
            check.closeWriteChannel();
            QVERIFY(check.waitForFinished());
            QCOMPARE(check.exitCode(), 0);
        }
    }

    void aBatchWriteReplacesTheFileWholeAndLeavesNothingElse() {
        QTemporaryDir folder;
        const QString path = tessarine::testing::written(folder, QStringLiteral("chart.svg"),
                                                         QByteArray("old contents"));
        // The first round replaces contents from elsewhere, the second a chart written the same
        // way before, so a leftover of the first round that got in the way of the next would show.
        for (int round = 0; round < 2; ++round) {
            const auto written =
                WriteChartFile(testing::SampleDocument(), path,
                               {.format = ChartFormat::Svg, .sync = FileSync::Deferred});
            QVERIFY2(written, written ? "" : qPrintable(written.error()));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("<?xml"));
        // The list must hold this one name. Hidden files are asked for too, so that a temporary
        // file left by either round is found.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("chart.svg")});
    }
};

} // namespace tessarine::chart

// Provides the main function and the Qt application object that must exist before fonts can be
// used to draw text. The include after it brings in the code generated for Q_OBJECT, needed here
// because the class is declared in a source file and not in a header.
QTEST_MAIN(tessarine::chart::ChartFileTest)
#include "test_chart_files.moc"
