// Runs the real tessarine-chart as a process and compares what it prints with what the main
// window computes from the same pictures.

#include <cstring>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/frmMain.h"
#include "cli/BatchRun.h"
#include "palette/Color.h"
#include "palette/Mappings.h"
#include "palette/Recommendation.h"
#include "palette/Score.h"
#include "picture/qt/PictureFit.h"
#include "picture/qt/SourcePicture.h"
#include "platform/RandomGenerator.h"
#include "platform/qt/PictureBox.h"
#include "tests/cli/ChartProgramRun.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;

using namespace tessarine::testing;
using tessarine::testing::saved;
using tessarine::testing::written;

namespace {

// The values stand for the window's buttons cmdClosest and cmdClosestTwo. The enum travels through
// QtTest's data table, which is why it is declared as a metatype below.
enum class Button { Closest, SemiRandom };

// What the main window shows after loading the picture at path (none: the built-in one)
// and pressing the button; its tables and sentence are compared with the program's JSON.
void compareWithMainWindow(const QJsonObject& object, const QString& path, Button button,
                           std::uint64_t seed) {
    // A check that fails in here returns from this helper alone, not from the test that called it,
    // so callers should keep the call as their last statement.
    auto window = testing::ShownMainWindow();
    // A fresh window already holds the built-in picture, so a picture is loaded only for a real
    // path.
    if (path != BuiltInPicture) {
        const SourcePicture loaded = SourcePicture::Load(path);
        QVERIFY(loaded.loaded());
        window->picTureD(0)->SetPicture(loaded.picture);
    }
    // The window draws from the program-wide generator while it maps, so the seed has to be set
    // before the click and has to be the number given to --seed.
    if (button == Button::SemiRandom) {
        platform::ProgramRandom().Seed(seed);
    }
    // The click is delivered to the button directly, so the mapping can be read on the next line
    // without running an event loop.
    QTest::mouseClick(button == Button::Closest ? window->cmdClosest : window->cmdClosestTwo,
                      Qt::LeftButton);
    // Both are tested before they are dereferenced below; they stay unset if the click did not
    // lead to a mapping.
    QVERIFY(window->ColorChoice && window->PaletteError);

    QCOMPARE(object.value("mapping").toString(), QString::fromStdString(window->MappingName));
    QCOMPARE(object.value("sentence").toString(), window->lblBest->text());
    const QJsonArray palettes = object.value("palettes").toArray();
    QCOMPARE(palettes.size(), palette::PaletteCount);
    const QJsonArray charts = object.value("charts").toArray();
    QCOMPARE(charts.size(), palette::PaletteCount);
    // Palettes, columns and rows count from 1 in the window's tables, while JSON arrays count from
    // 0, hence the p - 1, r - 1 and c - 1 below.
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        const QJsonObject entry = palettes[p - 1].toObject();
        // The position in the array and the number the entry gives itself must agree, since the
        // loop finds entries by position.
        QCOMPARE(entry.value("palette").toInt(), p);
        // The error totals travel as the shortest decimal that reads back as the same double.
        QCOMPARE(entry.value("errorTotal").toDouble(), (*window->PaletteError)(p));
        const QJsonObject chart = charts[p - 1].toObject();
        QCOMPARE(chart.value("palette").toInt(), p);
        const QJsonArray rows = chart.value("rows").toArray();
        QCOMPARE(rows.size(), 32);
        for (int r = 1; r <= 32; ++r) {
            const QJsonArray row = rows[r - 1].toArray();
            QCOMPARE(row.size(), 32);
            for (int c = 1; c <= 32; ++c) {
                // The JSON is indexed by row and then column, the window's table by palette,
                // column and row. Row 3, column 7 is rows[2][6] in one and (p, 7, 3) in the other.
                // The cell is compared by hand so that a failure can name its place.
                if (row[c - 1].toInt() != (*window->ColorChoice)(p, c, r)) {
                    QFAIL(qPrintable(QStringLiteral("palette %1, column %2, row %3 differ")
                                         .arg(p)
                                         .arg(c)
                                         .arg(r)));
                }
            }
        }
    }
}

} // namespace

// QtTest keeps table values in QVariant, so every type used in addColumn and QFETCH has to be
// known to the meta-object system before the functions that use it. The macro has to stand at
// global scope, outside the namespaces.
Q_DECLARE_METATYPE(Button)
Q_DECLARE_METATYPE(tessarine::picture::FitMode)
Q_DECLARE_METATYPE(tessarine::palette::Method)
Q_DECLARE_METATYPE(tessarine::palette::Metric)

class TestChartProgram : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the other slots, and then the tests in the order declared here.
    // A slot named like a test with _data added fills that test's table and is not a test itself.
    void initTestCase();
    void jsonEqualsTheMainWindow_data();
    void jsonEqualsTheMainWindow();
    void describesThePictureAndTheRanking();
    void fitsAndMappingsComeFromTheCore_data();
    void fitsAndMappingsComeFromTheCore();
    void chartsTheBestOrTheChosenPalette();
    void writesChartFilesWithTheirCountsAndPlan();
    void sameOutputForAnyNumberOfJobs();
    void seededSpeckleRepeatsExactly();
    void badFilesAmongGoodOnesAreReportedAndTheRestDone();
    void unwritableOutputIsAFailure();
    void usageErrorsGiveStatusTwo_data();
    void usageErrorsGiveStatusTwo();
    void helpAndVersion();
    void runsWithoutADisplayAndWithoutWidgets();
    void progressOnlyOnATerminal();
    void chartStemsComeFromThePath();
    void shortPictureLoadsWithAWarning();

private:
    // Shared by the whole class and deleted with it. Tests add files of their own here, so a new
    // test needs names not yet in use, and must leave "absent.png" and "no such picture.png"
    // uncreated because other tests rely on them being missing.
    QTemporaryDir folder_;
    QString small_;       // 20 x 12: the back colour fills the rest of the source box
    QString large_;       // 50 x 40: the main window takes the top-left 32 x 32
    QString translucent_; // a picture with transparent and half-transparent pixels
    QString bitmap_;      // the same pattern as a BMP
};

// Prepares the pictures that several tests share. If a check fails here QtTest does not run the
// tests, so none of them meets an empty path.
void TestChartProgram::initTestCase() {
    QVERIFY(folder_.isValid());
    // Without this check a program that was not built would show up as a row of unrelated failures
    // in the tests that start it.
    QVERIFY(QFile::exists(Program));
    small_ = saved(folder_, "small.png", patterned(20, 12, 1));
    large_ = saved(folder_, "large.png", patterned(50, 40, 2));
    // The ten columns on the left become fully transparent. From x = 10 on, alpha is x * 8 - 1, so
    // it climbs from 79 to 247 at x = 31 and no pixel is fully opaque.
    QImage translucent = patterned(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = translucent.pixel(x, y);
            translucent.setPixel(
                x, y, qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), x < 10 ? 0 : x * 8 - 1));
        }
    }
    translucent_ = saved(folder_, "translucent.png", translucent);
    // The conversion leaves the pixels without an alpha channel, so this fixture tests the file
    // format and not transparency.
    bitmap_ =
        saved(folder_, "pattern.bmp", patterned(32, 32, 4).convertToFormat(QImage::Format_RGB32));
}

// Five pictures with two buttons each give ten rows. The paths are already set, since initTestCase
// runs before any table is filled.
void TestChartProgram::jsonEqualsTheMainWindow_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Button>("button");
    struct Picture {
        const char* name;
        QString path;
    };
    const Picture pictures[] = {{"built-in", BuiltInPicture},
                                {"small", small_},
                                {"large", large_},
                                {"translucent", translucent_},
                                {"bitmap", bitmap_}};
    for (const Picture& picture : pictures) {
        // addRow builds the row name in the manner of printf, so the picture's name has to be a
        // plain C string; that is why Picture holds a const char*.
        QTest::addRow("%s, Closest Color", picture.name) << picture.path << Button::Closest;
        QTest::addRow("%s, Semi-Random", picture.name) << picture.path << Button::SemiRandom;
    }
}

// Runs the program and the main window in turn on one picture and compares their results. The
// window does no scaling, so --fit none is the setting that matches it.
void TestChartProgram::jsonEqualsTheMainWindow() {
    QFETCH(QString, path);
    QFETCH(Button, button);
    constexpr std::uint64_t Seed = 4242;
    // compareWithMainWindow expects a chart for every palette, which needs --palette all; by
    // default the program charts just one.
    QStringList arguments{"--fit", "none", "--palette", "all", "--jobs", "2"};
    // The closest mapping is the program's default and needs no options. The speckle is the
    // counterpart of the Semi-Random button and has to start from the same seed as the window.
    if (button == Button::SemiRandom) {
        arguments << "--method"
                  << "speckle"
                  << "--seed" << QString::number(Seed);
    }
    const Run run = runProgram(arguments << path);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.objects.size(), 1);
    QCOMPARE(run.objects[0].value("file").toString(), path);
    // Last on purpose: a failed check inside the helper would not stop any statements that
    // followed.
    compareWithMainWindow(run.objects[0], path, button, Seed);
}

// Each row pairs the program's words with the core's enum values. The four rows together use three
// fits, four methods and three metrics; --fit none is left to the comparison with the main window.
void TestChartProgram::fitsAndMappingsComeFromTheCore_data() {
    QTest::addColumn<QString>("fit");
    QTest::addColumn<picture::FitMode>("mode");
    QTest::addColumn<QString>("method");
    QTest::addColumn<palette::Method>("coreMethod");
    QTest::addColumn<QString>("metric");
    QTest::addColumn<palette::Metric>("coreMetric");
    QTest::newRow("fill, closest, rgb")
        << "fill" << picture::FitMode::Fill << "closest" << palette::Method::Closest << "rgb"
        << palette::Metric::Rgb;
    QTest::newRow("fit, floyd-steinberg, ciede2000")
        << "fit" << picture::FitMode::Fit << "floyd-steinberg" << palette::Method::FloydSteinberg
        << "ciede2000" << palette::Metric::Ciede2000;
    QTest::newRow("stretch, bayer8, oklab")
        << "stretch" << picture::FitMode::Stretch << "bayer8" << palette::Method::Bayer8 << "oklab"
        << palette::Metric::Oklab;
    QTest::newRow("fill, speckle, ciede2000")
        << "fill" << picture::FitMode::Fill << "speckle" << palette::Method::Speckle << "ciede2000"
        << palette::Metric::Ciede2000;
}

// Every fit, method and metric of the program is the core's own: the fitted picture mapped
// by the same request gives every palette's colour numbers, error total and score.
void TestChartProgram::fitsAndMappingsComeFromTheCore() {
    QFETCH(QString, fit);
    QFETCH(picture::FitMode, mode);
    QFETCH(QString, method);
    QFETCH(palette::Method, coreMethod);
    QFETCH(QString, metric);
    QFETCH(palette::Metric, coreMetric);
    constexpr std::uint64_t Seed = 99;
    // The seed is passed in all rows, also to methods that draw nothing at random, so that one
    // command line and one request serve the whole table.
    const Run run = runProgram({"--fit", fit, "--method", method, "--metric", metric, "--seed",
                                QString::number(Seed), "--palette", "all", large_});
    QCOMPARE(run.exitCode, 0);
    // value(0) gives an empty object when nothing was printed, so the comparisons below fail in
    // the normal way instead of indexing past the end.
    const QJsonObject object = run.objects.value(0);

    // The expected picture goes through the core's own loading and fitting in this process, so a
    // difference further down points to the program's handling and not to another way of scaling.
    const QImage fitted =
        picture::FitPicture(picture::LoadForFit(large_).picture, mode, picture::SourceBackColor());
    palette::SourcePixels source{};
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            const QRgb pixel = fitted.pixel(x, y);
            // The source is a flat array filled row by row. With a side of 32, the pixel at x = 3,
            // y = 2 is element 2 * 32 + 3 = 67. Swapping x and y would transpose the picture.
            source[static_cast<std::size_t>(y * palette::PictureSide + x)] = palette::RGBPack(
                static_cast<std::int16_t>(qRed(pixel)), static_cast<std::int16_t>(qGreen(pixel)),
                static_cast<std::int16_t>(qBlue(pixel)));
        }
    }
    // The command line above names no strength, so 1.0 here has to match what the program uses by
    // default; otherwise the rows that dither could differ.
    const palette::MappingRequest request{
        .method = coreMethod, .metric = coreMetric, .strength = 1.0, .seed = Seed};
    palette::PaletteTable table;
    // The table has to be filled before MapPicture reads it. The program is given no palettes
    // either, so both sides work with the startup ones.
    palette::FillStartupPalettes(table);
    const palette::MappingResult expected = palette::MapPicture(table, source, request);
    // Scores are worked out from the finished mapping, so this comes after MapPicture. The list
    // counts from 0, while PaletteError and ColorChoice take palette numbers from 1.
    const auto scores = palette::ScorePalettes(table, source, expected);
    QCOMPARE(object.value("mapping").toString(),
             QString::fromStdString(palette::MappingTitle(request)));

    const QJsonArray palettes = object.value("palettes").toArray();
    const QJsonArray charts = object.value("charts").toArray();
    QCOMPARE(charts.size(), palette::PaletteCount);
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        const QJsonObject measured = palettes[p - 1].toObject();
        QCOMPARE(measured.value("errorTotal").toDouble(), expected.PaletteError(p));
        QCOMPARE(measured.value("score").toDouble(), scores[static_cast<std::size_t>(p - 1)].score);
        const QJsonArray rows = charts[p - 1].toObject().value("rows").toArray();
        for (int row = 1; row <= palette::PictureSide; ++row) {
            const QJsonArray cells = rows[row - 1].toArray();
            for (int column = 1; column <= palette::PictureSide; ++column) {
                // The braces turn the core's smaller integer into an int, as QCOMPARE needs the
                // same type on both sides. Column comes before row in ColorChoice.
                QCOMPARE(cells[column - 1].toInt(), int{expected.ColorChoice(p, column, row)});
            }
        }
    }
}

// Reads one object field by field. The run gives no method or metric, so the values expected below
// are also the program's defaults.
void TestChartProgram::describesThePictureAndTheRanking() {
    const Run run = runProgram({"--fit", "none", large_});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject object = run.objects.value(0);
    // The size is that of the file, 50 x 40, and not that of the 32 x 32 cells that are charted.
    QCOMPARE(object.value("size").toObject().value("width").toInt(), 50);
    QCOMPARE(object.value("size").toObject().value("height").toInt(), 40);
    QCOMPARE(object.value("fit").toString(), QStringLiteral("none"));
    QCOMPARE(object.value("method").toString(), QStringLiteral("closest"));
    QCOMPARE(object.value("metric").toString(), QStringLiteral("rgb"));
    QCOMPARE(object.value("mapping").toString(), QStringLiteral("Closest Color"));
    // A closest mapping draws nothing at random, so no seed is given.
    QVERIFY(!object.contains("seed"));
    QVERIFY(!object.contains("error"));

    // The best two are the palettes with the least and next least error total, lowest
    // number first among equals, and the sentence names them.
    const QJsonArray palettes = object.value("palettes").toArray();
    // The ranking is worked out again from the printed totals, so the test shows that the JSON
    // agrees with itself. The list is indexed by palette number, from 1.
    palette::PaletteErrorList errors;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        errors(p) = palettes[p - 1].toObject().value("errorTotal").toDouble();
    }
    const palette::PalettePair pair = palette::BestPalettes(errors);
    QCOMPARE(object.value("best").toArray(), (QJsonArray{pair.best, pair.second}));
    QCOMPARE(object.value("sentence").toString(),
             QStringLiteral("I think the most accurate palette would be %1 or %2.")
                 .arg(pair.best)
                 .arg(pair.second));
}

// The three runs differ only in --palette, so the chart of a single palette can be compared with
// the entry for the same palette in the full list.
void TestChartProgram::chartsTheBestOrTheChosenPalette() {
    const Run best = runProgram({"--fit", "none", BuiltInPicture});
    const Run all = runProgram({"--fit", "none", "--palette", "all", BuiltInPicture});
    const Run five = runProgram({"--fit", "none", "--palette", "5", BuiltInPicture});
    QCOMPARE(best.exitCode, 0);
    // The first entry of "best" is a palette number, not an index, so its chart is found at
    // bestPalette - 1 among all the charts, just as palette 5 is allCharts[4].
    const int bestPalette = best.objects[0].value("best").toArray()[0].toInt();
    const QJsonArray bestCharts = best.objects[0].value("charts").toArray();
    const QJsonArray allCharts = all.objects[0].value("charts").toArray();
    const QJsonArray fiveCharts = five.objects[0].value("charts").toArray();
    QCOMPARE(bestCharts.size(), 1);
    QCOMPARE(bestCharts[0].toObject().value("palette").toInt(), bestPalette);
    QCOMPARE(bestCharts[0], allCharts[bestPalette - 1]);
    QCOMPARE(fiveCharts.size(), 1);
    QCOMPARE(fiveCharts[0], allCharts[4]);
    // Without --out no chart file is written or named.
    QVERIFY(!allCharts[0].toObject().contains("chartFile"));
}

// Each charted palette gets its file, named in the JSON, with counts and a copy plan that
// agree with its rows: every cell of the rows stands in exactly one run of the plan.
void TestChartProgram::writesChartFilesWithTheirCountsAndPlan() {
    // The three formats share one folder. The names differ at least in their endings, which the
    // loop checks, so no run meets the files of another.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    for (const char* format : {"png", "svg", "pdf"}) {
        const Run run = runProgram(
            {"--palette", "all", "--out", out.path(), "--format", format, BuiltInPicture});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray charts = run.objects.value(0).value("charts").toArray();
        QCOMPARE(charts.size(), palette::PaletteCount);
        for (const QJsonValue& value : charts) {
            const QJsonObject chart = value.toObject();
            const QString file = chart.value("chartFile").toString();
            // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing
            // file and an empty one.
            QVERIFY2(file.endsWith(QLatin1Char('.') + QLatin1String(format)) &&
                         QFileInfo(file).size() > 0,
                     qPrintable(file));

            // Colour numbers count from 1, so colour k is counted at index k - 1.
            std::array<int, palette::ColorsPerPalette> fromRows{};
            // Holds how many times the copy plan visits each cell, by row and then column.
            std::array<std::array<int, 32>, 32> planned{};
            const QJsonArray rows = chart.value("rows").toArray();
            // The plan is nested: a step for a colour, its rows, and in each row runs of cells
            // given as first and last column, both included and counted from 1. The run [3, 5] in
            // row 2 raises planned[1][2], planned[1][3] and planned[1][4].
            for (const QJsonValue& step : chart.value("copyPlan").toArray()) {
                const int colour = step.toObject().value("colour").toInt();
                for (const QJsonValue& row : step.toObject().value("rows").toArray()) {
                    const int r = row.toObject().value("row").toInt();
                    for (const QJsonValue& runOfCells : row.toObject().value("runs").toArray()) {
                        for (int c = runOfCells.toArray()[0].toInt();
                             c <= runOfCells.toArray()[1].toInt(); ++c) {
                            // A run may cover only cells of its step's colour. The count on the
                            // next line then tells whether any cell was left out or repeated.
                            QCOMPARE(rows[r - 1].toArray()[c - 1].toInt(), colour);
                            ++planned[static_cast<std::size_t>(r - 1)]
                                     [static_cast<std::size_t>(c - 1)];
                        }
                    }
                }
            }
            int total = 0;
            for (int r = 0; r < 32; ++r) {
                for (int c = 0; c < 32; ++c) {
                    // 0 would mean a cell the plan forgets, 2 a cell it copies twice.
                    QCOMPARE(planned[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], 1);
                    ++fromRows[static_cast<std::size_t>(rows[r].toArray()[c].toInt() - 1)];
                }
            }
            const QJsonArray counts = chart.value("counts").toArray();
            for (int k = 0; k < palette::ColorsPerPalette; ++k) {
                QCOMPARE(counts[k].toInt(), fromRows[static_cast<std::size_t>(k)]);
                total += counts[k].toInt();
            }
            // 32 x 32 cells. The sum shows that the printed counts cover the whole chart.
            QCOMPARE(total, 1024);
        }
    }
}

// Runs one list of 62 entries with one job and with eight, and expects the same bytes. Speckle is
// used because it would show if the random numbers depended on which job took a picture.
void TestChartProgram::sameOutputForAnyNumberOfJobs() {
    QTemporaryDir batch;
    QVERIFY(batch.isValid());
    QStringList pictures;
    // A fixed seed gives the same pictures on every run of the test. Sides range from 8 to 57, so
    // some are smaller than the 32 x 32 chart and some larger.
    QRandomGenerator random(77);
    for (int i = 0; i < 60; ++i) {
        const int width = 8 + static_cast<int>(random.bounded(50));
        const int height = 8 + static_cast<int>(random.bounded(50));
        pictures << saved(batch, QStringLiteral("p%1.png").arg(i),
                          patterned(width, height, static_cast<int>(random.bounded(1000))));
    }
    // The missing file goes in the middle, so that a failure also has to keep its place in the
    // output. The second insertion comes after it and does not move it.
    pictures.insert(17, batch.filePath("missing.png"));
    pictures.insert(40, BuiltInPicture);
    const QStringList arguments{"--fit", "none",      "--method", "speckle", "--seed",
                                "9",     "--palette", "all",      "--quiet"};
    // The list is copied first because << would change it, and the second run needs the same
    // options without "--jobs 1".
    const Run one = runProgram(QStringList(arguments) << "--jobs"
                                                      << "1" << pictures);
    const Run eight = runProgram(QStringList(arguments) << "--jobs"
                                                        << "8" << pictures);
    // One picture that cannot be loaded is enough for status 1, although the others are charted.
    QCOMPARE(one.exitCode, 1);
    QCOMPARE(eight.exitCode, 1);
    QCOMPARE(one.objects.size(), pictures.size());
    QVERIFY(one.output == eight.output);
    // Only the program's own lines are compared, since notes from libraries may also reach the
    // error stream.
    QCOMPARE(programErrorLines(one.errors), programErrorLines(eight.errors));
    // Results stand in the order of the arguments, whichever job finishes first.
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        QCOMPARE(one.objects[i].value("file").toString(), pictures[i]);
    }
}

// Checks the seed from four sides: same seed, neighbouring seed, largest seed and no seed at all.
void TestChartProgram::seededSpeckleRepeatsExactly() {
    const QStringList arguments{"--fit", "none", "--method", "speckle", "--palette", "all"};
    const Run first = runProgram(QStringList(arguments) << "--seed"
                                                        << "12345" << BuiltInPicture);
    const Run again = runProgram(QStringList(arguments) << "--seed"
                                                        << "12345" << BuiltInPicture);
    const Run other = runProgram(QStringList(arguments) << "--seed"
                                                        << "12346" << BuiltInPicture);
    QCOMPARE(first.exitCode, 0);
    QVERIFY(first.output == again.output);
    // The charts alone are compared, because the whole objects would differ in their seed field
    // even if the speckle were the same.
    QVERIFY(first.objects[0].value("charts") != other.objects[0].value("charts"));
    // The seed is a JSON string. A number would be read back as a double, which holds whole
    // numbers exactly only up to 2 to the power of 53.
    QCOMPARE(first.objects[0].value("seed").toString(), QStringLiteral("12345"));

    // The largest seed travels whole, and every picture draws from its own generator: the
    // same picture twice in one run gives the same speckle both times.
    const Run twice = runProgram(QStringList(arguments)
                                 << "--seed"
                                 << "18446744073709551615" << BuiltInPicture << BuiltInPicture);
    QCOMPARE(twice.objects.size(), 2);
    // The objects match in full, which would fail if the second picture went on drawing where the
    // first had stopped.
    QCOMPARE(twice.objects[0], twice.objects[1]);
    QCOMPARE(twice.objects[0].value("seed").toString(), QStringLiteral("18446744073709551615"));

    // Without --seed the run draws one and names it, so that it can be repeated.
    const Run unseeded = runProgram(QStringList(arguments) << BuiltInPicture);
    const QString drawn = unseeded.objects[0].value("seed").toString();
    QVERIFY(!drawn.isEmpty());
    const Run repeated = runProgram(QStringList(arguments) << "--seed" << drawn << BuiltInPicture);
    // The whole output has to match, so the seed the run named must be exactly the one it used.
    QVERIFY(unseeded.output == repeated.output);
}

// Mixes three good pictures with four that fail in different ways, and takes SourcePicture::Load
// in this process as the judge of which is which.
void TestChartProgram::badFilesAmongGoodOnesAreReportedAndTheRestDone() {
    const QString missing = folder_.filePath("no such picture.png");
    // The name ends in .png but the content is text, so the ending alone must not make it count as
    // a picture.
    const QString text = written(folder_, "notes.png", "these are not the pixels you seek\n");
    QByteArray png;
    {
        // The buffer writes into png through a pointer. The inner block ends its life, and closes
        // it, before the bytes are cut below.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        patterned(32, 32, 5).save(&buffer, "PNG");
    }
    // The PNG signature and header chunk take 33 bytes, so the first 60 still show a PNG of known
    // size while nearly all of its pixel data is gone. That makes it a damaged picture and not an
    // unknown file.
    const QString cut = written(folder_, "cut.png", png.left(60));
    const QString directory = folder_.path();
    const QStringList pictures{small_, missing, text, large_, cut, directory, BuiltInPicture};

    // With --fit none a cut file is an error. shortPictureLoadsWithAWarning covers --fit fill,
    // where a cut JPEG is charted with a warning instead.
    const Run run = runProgram(QStringList{"--fit", "none"} << pictures);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.objects.size(), pictures.size());
    const QList<QByteArray> errorLines = programErrorLines(run.errors);
    QCOMPARE(errorLines.size(), 4);
    // Moves on only at a failed picture, so the error lines are also expected in the order of the
    // arguments.
    int errorLine = 0;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QJsonObject& object = run.objects[i];
        QCOMPARE(object.value("file").toString(), pictures[i]);
        const SourcePicture loaded = SourcePicture::Load(pictures[i]);
        if (loaded.loaded()) {
            QVERIFY(!object.contains("error"));
            // A good picture gives what it gives on its own.
            const Run alone = runProgram({"--fit", "none", pictures[i]});
            QCOMPARE(object, alone.objects[0]);
        } else {
            // The reason is the one the main window's message gives for the same file.
            QCOMPARE(object.value("error").toString(), PictureProblemReason(loaded.problem));
            QVERIFY(!object.contains("palettes"));
            const QByteArray line = errorLines[errorLine++];
            // The error stream is in the system's local encoding, so the path and the reason are
            // converted to it before the search.
            QVERIFY2(line.contains(pictures[i].toLocal8Bit()), line.constData());
            QVERIFY2(line.contains(PictureProblemReason(loaded.problem).toLocal8Bit()),
                     line.constData());
        }
    }
    // Each failure was one of a different kind.
    QCOMPARE(run.objects[1].value("error").toString(),
             PictureProblemReason(PictureProblem::Missing));
    QCOMPARE(run.objects[2].value("error").toString(),
             PictureProblemReason(PictureProblem::NotAPicture));
    QCOMPARE(run.objects[4].value("error").toString(),
             PictureProblemReason(PictureProblem::Damaged));
    QCOMPARE(run.objects[5].value("error").toString(),
             PictureProblemReason(PictureProblem::NotAFile));
}

// Writing to /dev/full fails as on a full disk, although opening it succeeds. The program
// therefore has to notice the failed write itself and must not end with status 0.
void TestChartProgram::unwritableOutputIsAFailure() {
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        QSKIP("no /dev/full on this system");
    }
    // The process is started by hand because its standard output has to go to the device and not
    // back to the test.
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(Program, {"--fit", "none", BuiltInPicture});
    QVERIFY(process.waitForFinished(ProcessTimeoutMilliseconds));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("could not be written"));
}

// Each row aims at one mistake and keeps the rest of its command line valid, so that a status of 2
// can be put down to that mistake.
void TestChartProgram::usageErrorsGiveStatusTwo_data() {
    QTest::addColumn<QStringList>("arguments");
    const QString picture = BuiltInPicture;
    QTest::newRow("no picture") << QStringList{"--fit", "none"};
    QTest::newRow("unknown option") << QStringList{"--fit", "none", "--colour", picture};
    // The option stands last, so nothing follows that could be taken as its value.
    QTest::newRow("option without value") << QStringList{"--fit", "none", picture, "--jobs"};
    QTest::newRow("unknown fit") << QStringList{"--fit", "squash", picture};
    QTest::newRow("unknown method") << QStringList{"--fit", "none", "--method", "best", picture};
    QTest::newRow("unknown metric") << QStringList{"--fit", "none", "--metric", "hsv", picture};
    QTest::newRow("palette 0") << QStringList{"--fit", "none", "--palette", "0", picture};
    QTest::newRow("palette 17") << QStringList{"--fit", "none", "--palette", "17", picture};
    QTest::newRow("palette word") << QStringList{"--fit", "none", "--palette", "most", picture};
    QTest::newRow("jobs 0") << QStringList{"--fit", "none", "--jobs", "0", picture};
    QTest::newRow("jobs negative") << QStringList{"--fit", "none", "--jobs", "-4", picture};
    QTest::newRow("jobs huge") << QStringList{"--fit", "none", "--jobs", "100000", picture};
    QTest::newRow("seed negative") << QStringList{"--fit", "none", "--seed", "-1", picture};
    QTest::newRow("seed word") << QStringList{"--fit", "none", "--seed", "lucky", picture};
    // This is 2 to the power of 64, one more than the largest seed, which
    // seededSpeckleRepeatsExactly shows to be accepted.
    QTest::newRow("seed beyond 64 bits")
        << QStringList{"--fit", "none", "--seed", "18446744073709551616", picture};
    // --out is given here so that the format is the only mistake; the next row tests a valid
    // format without --out.
    QTest::newRow("unknown format")
        << QStringList{"--fit", "none", "--out", folder_.path(), "--format", "gif", picture};
    QTest::newRow("format without out") << QStringList{"--fit", "none", "--format", "svg", picture};
    QTest::newRow("symbols without out") << QStringList{"--fit", "none", "--symbols", picture};
    // The empty string is passed as an argument of its own, which is not the same as leaving the
    // value out.
    QTest::newRow("empty out") << QStringList{"--fit", "none", "--out", "", picture};
}

void TestChartProgram::usageErrorsGiveStatusTwo() {
    QFETCH(QStringList, arguments);
    const Run run = runProgram(arguments);
    QCOMPARE(run.exitCode, 2);
    // Wrong arguments must be found before anything is charted, so that a reader of the output
    // never gets half a result.
    QVERIFY(run.output.isEmpty());
    const QList<QByteArray> lines = programErrorLines(run.errors);
    QVERIFY2(!lines.isEmpty(), run.errors.constData());
}

void TestChartProgram::helpAndVersion() {
    // Help and version are plain text, so the output must not be read as JSON.
    const Run help = runProgram({"--help"}, Output::Text);
    QCOMPARE(help.exitCode, 0);
    for (const char* option :
         {"--fit", "--method", "--metric", "--seed", "--palette", "--out", "--format", "--symbols",
          "--jobs", "--quiet", "--version", "PICTURE", "--files-from", "--null", "--shard",
          "--overwrite", "--skip-existing", "Exit status"}) {
        // The option itself is the failure message, which shows at once which word is missing from
        // the help.
        QVERIFY2(help.output.contains(option), option);
    }
    const Run version = runProgram({"--version"}, Output::Text);
    QCOMPARE(version.exitCode, 0);
    // TESSARINE_VERSION is a string literal that the compiler joins to its neighbours, so this
    // test has to be built with the same version as the program.
    QCOMPARE(version.output, QByteArray("tessarine-chart " TESSARINE_VERSION "\n"));
}

void TestChartProgram::runsWithoutADisplayAndWithoutWidgets() {
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well, since a value set for the tests, such as offscreen, would hide
    // a program that cannot start without a display by itself.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        bare.remove(QString::fromLatin1(name));
    }
    const Run run = runProgram({"--fit", "none", BuiltInPicture}, Output::Json, bare);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.objects.size(), 1);

    const QString ldd = QStandardPaths::findExecutable(QStringLiteral("ldd"));
    // Skipped only here, after the run without a display has been checked.
    if (ldd.isEmpty()) {
        QSKIP("ldd is not installed, so the libraries cannot be listed");
    }
    QProcess libraries;
    libraries.start(ldd, {Program});
    QVERIFY(libraries.waitForFinished(ProcessTimeoutMilliseconds));
    const QByteArray list = libraries.readAllStandardOutput();
    // Finding the Gui library shows that the listing worked; without this the two checks for
    // absent libraries would also pass on empty output.
    QVERIFY2(list.contains("libQt6Gui"), list.constData());
    QVERIFY2(!list.contains("libQt6Widgets"), list.constData());
    QVERIFY2(!list.contains("libQt6PrintSupport"), list.constData());
}

void TestChartProgram::progressOnlyOnATerminal() {
    // Not a terminal: the error stream holds no progress line.
    const Run piped = runProgram({"--fit", "none", BuiltInPicture, small_});
    // The word and comma are taken from the progress line, as in "3/3 pictures, 1 failed" below.
    QVERIFY2(!piped.errors.contains("pictures,"), piped.errors.constData());

    // On a terminal, made by script(1), the progress line counts the pictures.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty()) {
        QSKIP("script is not installed, so no terminal can be made");
    }
    // The program's standard output goes to a file so that only its error stream and the
    // terminal's echo come back through script; the arguments are quoted for its shell.
    auto quoted = [](const QString& text) {
        // Inside single quotes the shell treats everything as plain text except the quote itself,
        // so each one closes the text, adds an escaped quote and opens it again: it's becomes
        // 'it'\''s'.
        return QStringLiteral("'%1'").arg(QString(text).replace("'", "'\\''"));
    };
    const QString results = folder_.filePath("terminal-results.json");
    // All five texts are filled in by one call, so a percent sign with a digit inside a path is
    // not taken for another placeholder.
    const QString command = QStringLiteral("%1 --fit none %2 %3 %4 >%5")
                                .arg(quoted(Program), quoted(BuiltInPicture), quoted(small_),
                                     quoted(folder_.filePath("absent.png")), quoted(results));
    for (const bool quiet : {false, true}) {
        QProcess terminal;
        // -q drops script's own messages, -e passes on the exit status of the command, which is
        // checked below, and /dev/null takes the recording that script would otherwise leave in a
        // file.
        terminal.start(script,
                       {"-q", "-e", "-c", command + (quiet ? " --quiet" : ""), "/dev/null"});
        QVERIFY(terminal.waitForFinished(ProcessTimeoutMilliseconds));
        const QByteArray shown = terminal.readAllStandardOutput();
        QCOMPARE(terminal.exitCode(), 1);
        // Three pictures are given and absent.png does not exist, hence 3/3 with 1 failed and
        // status 1. --quiet takes away this line.
        QCOMPARE(shown.contains("3/3 pictures, 1 failed"), !quiet);
        // Expected in both rounds: --quiet silences the progress but not the errors.
        QVERIFY2(shown.contains("could not load"), shown.constData());
    }
}

void TestChartProgram::shortPictureLoadsWithAWarning() {
    // Cut to 30%: the fit takes what can be read, the rest grey, and says so.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(patterned(600, 400, 3).save(&buffer, "JPEG", 90));
    }
    const QString cut = folder_.filePath("cut.jpg");
    QFile file(cut);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The product comes first because 3 / 10 in whole numbers is 0. A JPEG of 50001 bytes is cut
    // to 15000.
    file.write(jpeg.left(jpeg.size() * 3 / 10));
    // Closing writes out what is still buffered; otherwise the program could find a shorter file
    // than intended.
    file.close();
    const Run run = runProgram({"--fit", "fill", cut, large_});
    // A picture that ends early is a warning and not a failure, so the status stays 0.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.objects.size(), 2);
    QCOMPARE(run.objects[0].value("warning").toString(),
             QStringLiteral("the picture ends early; the missing part is grey"));
    QVERIFY(run.objects[0].contains("best"));
    // The warning belongs to the cut picture and must not spread to the next one in the same run.
    QVERIFY(!run.objects[1].contains("warning"));
}

// A stem is the picture's name and a digest of its path as given: the same in any list, at
// any place, and different for pictures of one name in different folders.
void TestChartProgram::chartStemsComeFromThePath() {
    // Four of the eight paths share the stem name icon, one of them relative and one with another
    // ending. The others show that only the last ending is dropped, that a dash in the name is
    // kept, and that a path without a usable name becomes "picture".
    const struct {
        const char* path;
        const char* name; // what the stem starts with, before the dash and the digest
    } cases[] = {
        {"/a/icon.png", "icon"},  {"/b/icon.png", "icon"}, {"/c/photo.jpg", "photo"},
        {"/d/icon.svg", "icon"},  {"..", "picture"},       {"/e/archive.tar.gz", "archive.tar"},
        {"icon-2.png", "icon-2"}, {"a/icon.png", "icon"},
    };
    QSet<QString> stems;
    for (const auto& entry : cases) {
        const QString stem = cli::ChartStem(QString::fromUtf8(entry.path));
        // Skips the name and the dash: for "icon" the digest starts at position 5. strlen counts
        // bytes, which equals characters here because the names are plain ASCII.
        const QString digest = stem.mid(qsizetype(std::strlen(entry.name)) + 1);
        QVERIFY2(stem.startsWith(QString::fromUtf8(entry.name) + QLatin1Char('-')) &&
                     digest.size() == cli::StemDigestDigits &&
                     digest.contains(QRegularExpression(QStringLiteral("^[0-9a-f]+$"))),
                 qPrintable(stem));
        // A second call has to give the same stem, so it cannot depend on a counter or on earlier
        // calls.
        QCOMPARE(cli::ChartStem(QString::fromUtf8(entry.path)), stem);
        stems.insert(stem);
    }
    // A set drops duplicates, so it reaches the number of cases only if all the stems differ.
    QCOMPARE(stems.size(), qsizetype(std::size(cases)));
}

// Creates the application object that the main window's widgets need, then runs the slots. The moc
// file is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestChartProgram)
#include "test_chart_program.moc"
