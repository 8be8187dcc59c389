// The mosaic's PDF read back with pdftotext: the overview with every tile's number and
// palette on that tile, then each tile's chart page and copy plan in the order of the
// numbers.

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "chart/Mosaic.h"
#include "chart/qt/ChartSymbols.h"
#include "chart/qt/MosaicPages.h"
#include "tests/support/SampleCharts.h"
#include "tests/support/SmallDisk.h"

using namespace tessarine;
using namespace tessarine::chart;

namespace {

// Builds small mosaics from a synthetic two-coloured picture, writes or renders them, and checks
// the result from outside. The PDF test runs pdftotext in two ways: plain text split into pages,
// and word boxes that tie a text to a place on the overview. It then writes each tile as a chart
// PDF of its own and compares that text page by page with the mosaic's. The remaining tests read
// pixels of the rendered design, compare symbol assignments across tiles, and fill a small mounted
// disk to see what a failed write leaves behind.
struct PlacedWord {
    QPointF centre;
    QString text;
};

// Blocks for up to 30 seconds and returns standard output only. The exit code and error output are
// not looked at, so a run that prints nothing comes back as an empty string.
QString pdfToText(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Pages count from 1 here, as pdftotext's -f and -l do, while the list from pageTexts counts from
// 0. Each word keeps the centre of its box, and its text stays as the HTML holds it, with no
// entities decoded.
QList<PlacedWord> wordsOnPage(const QString& pdf, int page) {
    const QString html =
        pdfToText({"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PlacedWord> words;
    for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
        words.push_back({QPointF((match.captured(1).toDouble() + match.captured(3).toDouble()) / 2,
                                 (match.captured(2).toDouble() + match.captured(4).toDouble()) / 2),
                         match.captured(5)});
    }
    return words;
}

// The text of every page; pdftotext ends each page with a form feed.
QStringList pageTexts(const QString& pdf) {
    QStringList pages = pdfToText({pdf, "-"}).split(QLatin1Char('\f'));
    // The split leaves an empty piece after the last form feed: "a\fb\f" gives "a", "b" and "".
    // Only that last piece is dropped, so a blank page in the middle keeps its index.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

// A mosaic picture whose left half is grey and right half red, so that the tiles' own
// palettes differ.
picture::PixelGrid twoHalves(MosaicSize size) {
    picture::PixelGrid grid;
    grid.width = size.PictureSize().width;
    grid.height = size.PictureSize().height;
    // Pixels are appended, not indexed, so rows must be the outer loop. The shade climbs by 3 a
    // row from 40 to 217 and starts again at row 60; the red half's green runs from 10 to 99.
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const int shade = 40 + (y * 3) % 180;
            grid.pixels.push_back(x < grid.width / 2 ? picture::PackColor(shade, shade, shade)
                                                     : picture::PackColor(230, 10 + y % 90, 30));
        }
    }
    return grid;
}

} // namespace

class TestMosaicPages : public QObject {
    Q_OBJECT

private slots:
    void pdfHoldsTheOverviewThenEveryTile_data();
    void pdfHoldsTheOverviewThenEveryTile();
    void designImageShowsEveryTileInItsPalette();
    void aColourKeepsItsSymbolInEveryTileOfItsPalette();
    void aFullDiskKeepsTheOldPdfAndSaysWhy();
};

// Columns and rows differ in both cases, so swapping them somewhere would show, in the title
// already.
void TestMosaicPages::pdfHoldsTheOverviewThenEveryTile_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("3 x 2") << 3 << 2;
    QTest::newRow("1 x 4") << 1 << 4;
}

void TestMosaicPages::pdfHoldsTheOverviewThenEveryTile() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is not installed; the PDF's text is not read back.");
    }
    QFETCH(int, columns);
    QFETCH(int, rows);
    const MosaicSize size{columns, rows};
    const auto palettes = chart::testing::StartupPalettes();
    const Mosaic mosaic = MakeMosaic(palettes, twoHalves(size), size, {}, TilePaletteRule::Each);
    const MosaicDesign design = MakeMosaicDesign(palettes, mosaic, "Closest Color", "halves.png");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pdf = folder.filePath("mosaic.pdf");
    const auto written = WriteMosaicPdf(design, pdf, CellMarks::Numbers, PaperChoice::A4);
    // The conditional reads error() only when the write failed.
    QVERIFY2(written, written ? "" : qPrintable(written.error()));

    // The overview: the title, and on every tile its number and its palette.
    const QStringList pages = pageTexts(pdf);
    QVERIFY(pages.front().contains(QStringLiteral("Mosaic %1 x %2").arg(columns).arg(rows)));
    const QList<PlacedWord> words = wordsOnPage(pdf, 1);
    const QRectF area = OverviewDesignRect(PagePoints(ChartPageSize(PaperChoice::A4)), size);
    // Tiles are square, so the width alone gives the side, and it serves for the rows as well.
    const double tileSide = area.width() / columns;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const QRectF tileRect(area.left() + (column - 1) * tileSide,
                                  area.top() + (row - 1) * tileSide, tileSide, tileSide);
            const QString number = TileNumberText(column, row, size);
            const QString paletteText = TilePaletteText(mosaic.Tile(column, row).palette);
            // Matches a whole word whose centre lies in the tile. The same text elsewhere on the
            // page does not count, and a text printed as two words would not be found.
            auto onTile = [&](const QString& text) {
                return std::any_of(words.begin(), words.end(), [&](const PlacedWord& word) {
                    return word.text == text && tileRect.contains(word.centre);
                });
            };
            QVERIFY2(onTile(number), qPrintable(number));
            QVERIFY2(onTile(paletteText), qPrintable(paletteText));
        }
    }

    // Then each tile's pages, as many as its own chart PDF has, beginning with its chart.
    int page = 1;
    // The index page starts at 1 because index 0 is the overview, and moves on by the length of
    // each tile's own PDF. The file alone.pdf is written anew for each tile.
    for (const ChartDocument& tile : design.tiles) {
        const QString alone = folder.filePath("alone.pdf");
        QVERIFY(
            WriteChartFile(tile, alone, {.format = ChartFormat::Pdf, .paper = PaperChoice::A4}));
        const QStringList own = pageTexts(alone);
        QVERIFY(own.size() >= 2); // the chart and its copy plan
        // The same pages, but that their footers count the pages of the whole document:
        // a tile's own PDF counts its own.
        static const QRegularExpression footer(QStringLiteral(R"(Copy plan, page (\d+) of (\d+))"));
        for (int i = 0; i < own.size(); ++i) {
            QVERIFY(page + i < pages.size());
            QString inMosaic = pages[page + i];
            QString alonePage = own[i];
            if (i > 0) {
                const QRegularExpressionMatch numbered = footer.match(inMosaic);
                QVERIFY2(numbered.hasMatch(), qPrintable(inMosaic));
                // Footers count from 1 and include the overview. For the first tile's first copy
                // plan page, page and i are both 1: the mosaic's footer says 3, the tile's own
                // says 2.
                QCOMPARE(numbered.captured(1).toInt(), page + i + 1);
                QCOMPARE(numbered.captured(2).toInt(), static_cast<int>(pages.size()));
                const QRegularExpressionMatch ownNumbered = footer.match(alonePage);
                QVERIFY(ownNumbered.hasMatch());
                QCOMPARE(ownNumbered.captured(1).toInt(), i + 1);
                QCOMPARE(ownNumbered.captured(2).toInt(), static_cast<int>(own.size()));
                // Once checked, the footers are cut from both texts, since their numbers differ by
                // design; what remains must be identical.
                inMosaic.replace(footer, QString());
                alonePage.replace(footer, QString());
            }
            QCOMPARE(inMosaic, alonePage);
        }
        QVERIFY(pages[page].contains(QString::fromStdString(tile.caption.pictureName)));
        page += static_cast<int>(own.size());
    }
    // Nothing may follow the last tile's pages.
    QCOMPARE(page, pages.size());
}

void TestMosaicPages::designImageShowsEveryTileInItsPalette() {
    const MosaicSize size{2, 1};
    const auto palettes = chart::testing::StartupPalettes();
    const Mosaic mosaic = MakeMosaic(palettes, twoHalves(size), size, {}, TilePaletteRule::Each);
    // With one palette for both tiles, the colours below could not tell whether each tile is drawn
    // in its own.
    QVERIFY(mosaic.Tile(1, 1).palette != mosaic.Tile(2, 1).palette);
    const MosaicDesign design = MakeMosaicDesign(palettes, mosaic, "", "");
    constexpr int Cell = 3;
    const QImage image = RenderMosaicDesign(design, Cell);
    QCOMPARE(image.size(), QSize(64 * Cell, 32 * Cell));
    for (int column = 1; column <= 2; ++column) {
        const MosaicTile& tile = mosaic.Tile(column, 1);
        for (int y = 1; y <= 32; y += 7) {
            for (int x = 1; x <= 32; x += 5) {
                const RGBValue colour =
                    palettes(tile.palette, tile.mapping.ColorChoice(tile.palette, x, y));
                // Adding 1 hits the middle pixel of a 3 x 3 cell. For column 2, x = 6, y = 8 that
                // is (32 + 5) * 3 + 1 = 112 across and 7 * 3 + 1 = 22 down.
                const QRgb pixel =
                    image.pixel(((column - 1) * 32 + x - 1) * Cell + 1, (y - 1) * Cell + 1);
                // RGBValue holds red in its lowest byte, then green, then blue, unlike QRgb, so
                // the pixel is put together again in that order.
                QCOMPARE(qRed(pixel) + 256 * qGreen(pixel) + 65536 * qBlue(pixel), colour);
            }
        }
    }
}

void TestMosaicPages::aColourKeepsItsSymbolInEveryTileOfItsPalette() {
    // One palette for all four tiles, whose colours are spread unlike across them: each
    // tile chosen alone would give its commonest colour the plainest shape.
    const MosaicSize size{2, 2};
    const auto palettes = chart::testing::StartupPalettes();
    const Mosaic mosaic = MakeMosaic(palettes, twoHalves(size), size, {}, TilePaletteRule::Same);
    const MosaicDesign design = MakeMosaicDesign(palettes, mosaic, "", "");
    const SymbolAssignment first =
        ChartSymbolAssignment(design.tiles.front(), CommonestColour::Marked);
    for (const ChartDocument& tile : design.tiles) {
        // An assignment stored in the chart is used as it stands; without one, the symbols would
        // be chosen from the tile's own counts.
        QVERIFY(tile.symbols.has_value());
        QVERIFY(ChartSymbolAssignment(tile, CommonestColour::Marked) == first);
    }
}

void TestMosaicPages::aFullDiskKeepsTheOldPdfAndSaysWhy() {
    QTemporaryDir folder;
    const QString diskFolder = folder.filePath("disk");
    QVERIFY(QDir().mkpath(diskFolder));
    // Declared after folder, so it is destroyed before the temporary folder is removed.
    const tessarine::testing::SmallDisk disk(QFile::encodeName(diskFolder).toStdString(), 1024);
    // Without the mount, the folder would lie on the ordinary disk and filling it would prove
    // nothing.
    if (!disk.Mounted()) {
        QSKIP("no small file system can be mounted here");
    }
    const MosaicSize size{2, 1};
    const auto palettes = chart::testing::StartupPalettes();
    const Mosaic mosaic = MakeMosaic(palettes, twoHalves(size), size, {}, TilePaletteRule::Each);
    const MosaicDesign design = MakeMosaicDesign(palettes, mosaic, "Closest Color", "halves.png");
    const QString pdf = QDir(diskFolder).filePath("mosaic.pdf");
    QVERIFY(WriteMosaicPdf(design, pdf, CellMarks::Numbers, PaperChoice::A4));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    // The same QFile is opened again below, which fails on a file still open.
    file.close();
    disk.Fill();
    // Other marks than in the first write, so that a PDF replaced after all would differ from the
    // old bytes.
    const auto written = WriteMosaicPdf(design, pdf, CellMarks::Symbols, PaperChoice::A4);
    QVERIFY(!written);
    QVERIFY2(written.error().contains("No space left on device"), qPrintable(written.error()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // Hidden files are listed too, so a partly written temporary file left behind would fail the
    // comparison.
    QCOMPARE(QDir(diskFolder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"filler", "mosaic.pdf"}));
}

QTEST_MAIN(TestMosaicPages)
#include "test_mosaic_pages.moc"
