// Runs the real tessarine-chart with --tiles and compares every tile it reports with the
// core's mapping of that part of the picture.

#include <numeric>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "chart/Mosaic.h"
#include "cli/BatchRun.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "palette/Recommendation.h"
#include "palette/Score.h"
#include "tests/support/FixtureFiles.h"

using namespace tessarine;
using tessarine::testing::saved;

namespace {

// Charts test pictures as mosaics through the real program, then works out the same tiles in
// process and compares the two. The pictures are made once in initTestCase and shared by the tests
// through the class's fields. For the expected side, part cuts out one tile's pixels, MapPicture
// maps them with the startup palettes, and rowsOf puts the result in the JSON's shape. Other tests
// cover the files written, the refused command lines and a project mixed in with pictures.
const QString Program = QStringLiteral(TESSARINE_CHART_PROGRAM);
constexpr int ProcessTimeoutMilliseconds = 120000;

// printedAnything looks at the raw output, so it also notices output that yields no objects, such
// as a lone newline.
struct Run {
    int exitCode = -1;
    QByteArray errors;
    QList<QJsonObject> objects;
    bool printedAnything = false;
};

// Adds --quiet to every run. As in any helper with a result, the checking macros cannot be used
// here, so a crash, a timeout or a failed start ends the whole test program.
Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(Program, QStringList{"--quiet"} + arguments);
    if (!process.waitForFinished(ProcessTimeoutMilliseconds) ||
        process.exitStatus() != QProcess::NormalExit) {
        qFatal("tessarine-chart did not finish normally: %s", qPrintable(process.errorString()));
    }
    Run run;
    run.exitCode = process.exitCode();
    run.errors = process.readAllStandardError();
    const QByteArray output = process.readAllStandardOutput();
    run.printedAnything = !output.isEmpty();
    for (const QByteArray& line : output.split('\n')) {
        if (!line.isEmpty()) {
            run.objects.append(QJsonDocument::fromJson(line).object());
        }
    }
    return run;
}

// Every tile a hue of its own with a pattern over it, so that a tile cut from the wrong
// place shows.
QImage tiledPicture(int width, int height) {
    // Tiles are numbered eight to a row, so numbers stay distinct up to 256 pixels across. At x =
    // 40, y = 33 the tile is 1 * 8 + 1 = 9, and red is (9 * 71 + 40 * 5) % 256 = 71.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int tile = (y / 32) * 8 + x / 32;
            image.setPixel(x, y,
                           qRgb((tile * 71 + x * 5) % 256, (tile * 29 + y * 7) % 256,
                                (tile * 113 + x * y) % 256));
        }
    }
    return image;
}

// Column and row count from 1, so column 3, row 2 starts at pixel (64, 32). The picture must reach
// that far, and nothing is scaled, so this matches the program only where its fit leaves the
// pixels as they are.
palette::SourcePixels part(const QImage& image, int column, int row) {
    palette::SourcePixels pixels{};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb colour = image.pixel((column - 1) * 32 + x, (row - 1) * 32 + y);
            // Red goes in the lowest byte and blue in the highest, the reverse of QRgb: red 1,
            // green 2, blue 3 gives 1 + 512 + 196608 = 197121.
            pixels[static_cast<std::size_t>(y * 32 + x)] =
                qRed(colour) + 256 * qGreen(colour) + 65536 * qBlue(colour);
        }
    }
    return pixels;
}

// The program is run without palettes of its own, so the comparison rests on it charting with
// these same ones.
palette::PaletteTable startupPalettes() {
    palette::PaletteTable table;
    palette::FillStartupPalettes(table);
    return table;
}

// Builds the same nested arrays as the program's JSON, so a whole chart is compared in one step.
QJsonArray rowsOf(const palette::ColorChoiceTable& choices, int palette) {
    QJsonArray rows;
    for (int row = 1; row <= 32; ++row) {
        QJsonArray numbers;
        for (int column = 1; column <= 32; ++column) {
            numbers.append(choices(palette, column, row));
        }
        rows.append(numbers);
    }
    return rows;
}

} // namespace

class TestMosaicProgram : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots, which use the pictures it writes.
    void initTestCase();
    void tilesAreTheCoreMappingOfTheirParts_data();
    void tilesAreTheCoreMappingOfTheirParts();
    void writesOneFilePerTileOrOnePdf_data();
    void writesOneFilePerTileOrOnePdf();
    void refusalsGiveStatusTwo_data();
    void refusalsGiveStatusTwo();
    void aProjectAmongThePicturesFailsWithItsReason();

private:
    QTemporaryDir folder_;
    QString exact_;  // 96 x 64: a 3 x 2 mosaic's picture exactly
    QString larger_; // 200 x 90: --fit none takes its top-left 96 x 64
    // Kept in memory so that the expected tiles are cut from the very pixels that were saved.
    QImage larger_picture_;
};

void TestMosaicProgram::initTestCase() {
    QVERIFY(folder_.isValid());
    // A missing program fails here with a plain message, before runProgram could end the whole
    // test program over it.
    QVERIFY(QFile::exists(Program));
    exact_ = saved(folder_, "exact.png", tiledPicture(96, 64));
    larger_picture_ = tiledPicture(200, 90);
    larger_ = saved(folder_, "larger.png", larger_picture_);
}

void TestMosaicProgram::tilesAreTheCoreMappingOfTheirParts_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("larger");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("same");
    QTest::newRow("fill, closest, each")
        << QStringList{"--tiles", "3x2"} << false << int(palette::Method::Closest) << false;
    // The capital X checks that the size is read in either case.
    QTest::newRow("fill, closest, same") << QStringList{"--tiles", "3X2", "--tile-palette", "same"}
                                         << false << int(palette::Method::Closest) << true;
    QTest::newRow("none, speckle, each")
        << QStringList{"--tiles", "3x2", "--fit", "none", "--method", "speckle", "--seed", "9"}
        << true << int(palette::Method::Speckle) << false;
}

void TestMosaicProgram::tilesAreTheCoreMappingOfTheirParts() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, larger);
    QFETCH(int, method);
    QFETCH(bool, same);
    // All palettes are asked for, so that every tile carries a chart for each one to compare.
    const Run run =
        runProgram(arguments + QStringList{"--palette", "all", larger ? larger_ : exact_});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.objects.size(), 1);
    const QJsonObject object = run.objects.front();
    QCOMPARE(object.value("columns").toInt(), 3);
    QCOMPARE(object.value("rows").toInt(), 2);
    QCOMPARE(object.value("tilePalette").toString(), same ? "same" : "each");
    QVERIFY(!object.contains("charts"));
    const QJsonArray tiles = object.value("tiles").toArray();
    QCOMPARE(tiles.size(), 6);

    // Three tiles of 32 across and two down cover 96 x 64 pixels, which is all of the exact
    // picture and the top-left corner of the larger one.
    const QImage picture = larger ? larger_picture_ : tiledPicture(96, 64);
    const palette::PaletteTable palettes = startupPalettes();
    palette::MappingRequest request;
    request.method = static_cast<palette::Method>(method);
    // The 9 has to agree with the --seed in the speckle row of the data.
    const std::uint64_t seed = method == int(palette::Method::Speckle) ? 9 : 0;
    std::array<double, palette::PaletteCount> totals{};
    std::vector<int> ownBest;
    for (int index = 0; index < 6; ++index) {
        const QJsonObject tile = tiles[index].toObject();
        // Tiles are listed row by row: index 4 is column 4 % 3 + 1 = 2 and row 4 / 3 + 1 = 2.
        const int column = index % 3 + 1;
        const int row = index / 3 + 1;
        QCOMPARE(tile.value("column").toInt(), column);
        QCOMPARE(tile.value("row").toInt(), row);
        const palette::SourcePixels pixels = part(picture, column, row);
        // Each tile gets a seed derived from the run's seed and its index from 0, so the order of
        // the tiles is part of what is tested.
        request.seed = chart::TileSeed(seed, index);
        const palette::MappingResult mapping = palette::MapPicture(palettes, pixels, request);
        const QJsonArray charts = tile.value("charts").toArray();
        QCOMPARE(charts.size(), palette::PaletteCount);
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            QCOMPARE(charts[p - 1].toObject().value("rows").toArray(),
                     rowsOf(mapping.ColorChoice, p));
            // QCOMPARE allows doubles a tiny relative difference, which covers rounding on the way
            // through the JSON text.
            QCOMPARE(
                tile.value("palettes").toArray()[p - 1].toObject().value("errorTotal").toDouble(),
                mapping.PaletteError(p));
        }
        const auto scores = palette::ScorePalettes(palettes, pixels, mapping);
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            QCOMPARE(tile.value("palettes").toArray()[p - 1].toObject().value("score").toDouble(),
                     scores[static_cast<std::size_t>(p - 1)].score);
        }
        // The best pair and the sentence follow the error totals, while the tile's own palette
        // further down follows the score. The two rankings need not agree.
        const palette::PalettePair best = palette::BestPalettes(mapping.PaletteError);
        QCOMPARE(tile.value("best").toArray(), (QJsonArray{best.best, best.second}));
        QCOMPARE(tile.value("sentence").toString(),
                 QString::fromStdString(palette::RecommendationSentence(best)));
        ownBest.push_back(palette::RankByScore(scores).front());
        for (std::size_t p = 0; p < totals.size(); ++p) {
            totals[p] += scores[p].score;
        }
    }
    // min_element returns the first of equal totals, so a tie goes to the lower palette number.
    // The added 1 turns the index into that number: index 4 is palette 5.
    const int common =
        1 + static_cast<int>(std::min_element(totals.begin(), totals.end()) - totals.begin());
    // A second loop is needed because the common palette is known only after all six tiles have
    // added their scores.
    for (int index = 0; index < 6; ++index) {
        QCOMPARE(tiles[index].toObject().value("palette").toInt(),
                 same ? common : ownBest[static_cast<std::size_t>(index)]);
    }
}

void TestMosaicProgram::writesOneFilePerTileOrOnePdf_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("start");
    // These are the bytes each format opens with, enough to tell that the contents match the
    // file's extension.
    QTest::newRow("png") << "png" << QByteArray("\x89PNG");
    QTest::newRow("svg") << "svg" << QByteArray("<?xml");
    QTest::newRow("pdf") << "pdf" << QByteArray("%PDF-");
}

void TestMosaicProgram::writesOneFilePerTileOrOnePdf() {
    QFETCH(QString, format);
    QFETCH(QByteArray, start);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const Run run = runProgram({"--tiles", "2x3", "--out", out.path(), "--format", format, exact_});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject object = run.objects.front();
    QStringList expected;
    const QString stem = cli::ChartStem(exact_);
    // A PDF holds all tiles in one file named on the picture's object; the other formats name a
    // file on each tile, such as exact-c2-r3.png for the stem "exact".
    if (format == "pdf") {
        expected << stem + "-tiles.pdf";
        QCOMPARE(object.value("chartFile").toString(), out.filePath(stem + "-tiles.pdf"));
    } else {
        const QJsonArray tiles = object.value("tiles").toArray();
        QCOMPARE(tiles.size(), 6);
        for (const QJsonValue& value : tiles) {
            const QJsonObject tile = value.toObject();
            const QString name = QStringLiteral("%1-c%2-r%3.%4")
                                     .arg(stem)
                                     .arg(tile.value("column").toInt())
                                     .arg(tile.value("row").toInt())
                                     .arg(format);
            expected << name;
            QCOMPARE(tile.value("chartFile").toString(), out.filePath(name));
        }
    }
    // Both lists are sorted, since the folder's order need not be the tiles' order. Equal lists
    // also rule out extra files and two tiles sharing a name, because a folder holds each name
    // once.
    QStringList found = QDir(out.path()).entryList(QDir::Files);
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    for (const QString& name : found) {
        QFile file(out.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A file shorter than the expected start gives fewer bytes and so fails as well.
        QVERIFY2(file.read(start.size()) == start, qPrintable(name));
    }
}

void TestMosaicProgram::refusalsGiveStatusTwo_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    // A folder that does not exist yet; the test checks that a refused run has not created it.
    const QString out = folder_.filePath("never");
    // Well-formed sizes outside 1..8 are refused for their range, while the rows expecting "WxH"
    // are refused for their form. A minus sign counts as bad form.
    QTest::newRow("nine across") << QStringList{"--tiles", "9x2"} << "1 to 8 tiles";
    QTest::newRow("none down") << QStringList{"--tiles", "3x0"} << "1 to 8 tiles";
    QTest::newRow("one number") << QStringList{"--tiles", "3"} << "WxH";
    QTest::newRow("no height") << QStringList{"--tiles", "3x"} << "WxH";
    QTest::newRow("three numbers") << QStringList{"--tiles", "3x2x1"} << "WxH";
    QTest::newRow("spaces") << QStringList{"--tiles", "3 x 2"} << "WxH";
    QTest::newRow("negative") << QStringList{"--tiles", "-2x2"} << "WxH";
    QTest::newRow("words") << QStringList{"--tiles", "threextwo"} << "WxH";
    QTest::newRow("unknown rule") << QStringList{"--tiles", "2x2", "--tile-palette", "both"}
                                  << "each or same";
    QTest::newRow("tidied tiles") << QStringList{"--tiles", "2x2", "--tidy", "5"}
                                  << "--tidy does not work on mosaics";
    QTest::newRow("mosaic project") << QStringList{"--tiles", "2x2", "--save-project", out}
                                    << "--save-project does not work on mosaics";
    QTest::newRow("rule without tiles")
        << QStringList{"--tile-palette", "same", "--out", out} << "--tiles WxH as well";
}

void TestMosaicProgram::refusalsGiveStatusTwo() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Run run = runProgram(arguments + QStringList{exact_});
    // Status 2 means the command line itself was refused: the reason goes to standard error and
    // nothing to standard output. A file that fails gives status 1 and an object instead.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.printedAnything);
    QVERIFY2(run.errors.contains(reason.toUtf8()), run.errors.constData());
    QVERIFY(!QFile::exists(folder_.filePath("never")));
}

// Saves a project first, then hands it to a mosaic run ahead of a picture. The project gets its
// error object, the picture after it still gets its six tiles, and the run as a whole ends with
// status 1.
void TestMosaicProgram::aProjectAmongThePicturesFailsWithItsReason() {
    QTemporaryDir projects;
    QCOMPARE(runProgram({"--save-project", projects.path(), exact_}).exitCode, 0);
    const QString project = QDir(projects.path()).filePath("exact.tessarine");
    const Run run = runProgram({"--tiles", "3x2", project, exact_});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.objects.size(), 2);
    QCOMPARE(run.objects[0].value("file").toString(), project);
    QVERIFY2(run.objects[0].value("error").toString().contains("--tiles makes mosaics of pictures"),
             qPrintable(run.objects[0].value("error").toString()));
    QCOMPARE(run.objects[1].value("tiles").toArray().size(), 6);
}

// No window is opened here, and QImage works without a GUI application.
QTEST_GUILESS_MAIN(TestMosaicProgram)
#include "test_mosaic_program.moc"
