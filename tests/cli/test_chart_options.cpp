// tessarine-chart's options that change the charts themselves, run as a process: tidying
// and its figures, picture adjustments, symbols, and the options' usage errors.

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "chart/Tidy.h"
#include "chart/qt/ChartPainter.h"
#include "cli/CoreAdapter.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "platform/qt/EnglishPlurals.h"

using namespace tessarine;

namespace {

const QString Program = QStringLiteral(TESSARINE_CHART_PROGRAM);
const QString BuiltInPicture = QStringLiteral(TESSARINE_SOURCE_DIR "/resources/builtin.jpg");
// Two minutes, a bound on a hanging program and not an expected running time.
constexpr int ProcessTimeoutMilliseconds = 120000;

// What one run left behind. The exit code starts at -1, which none of the tests accepts, and the
// object stays empty when the first line of output holds no JSON object.
struct Run {
    int exitCode = -1;
    QByteArray errors;
    QJsonObject object; // the first line of output
};

// Runs the program to its end and hands back its status without judging it, so that tests of usage
// errors can use it too. A program that cannot start, hangs or crashes ends the whole test program
// through qFatal, since no later check would mean anything.
Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(Program, arguments);
    if (!process.waitForFinished(ProcessTimeoutMilliseconds) ||
        process.exitStatus() != QProcess::NormalExit) {
        qFatal("tessarine-chart did not finish normally: %s", qPrintable(process.errorString()));
    }
    Run run;
    run.exitCode = process.exitCode();
    run.errors = process.readAllStandardError();
    const QByteArray output = process.readAllStandardOutput();
    // Output that is empty parses to a null document, whose object() is an empty object. The usage
    // error test relies on that.
    run.object = QJsonDocument::fromJson(output.left(output.indexOf('\n'))).object();
    return run;
}

// The colour numbers of every charted palette, from the JSON's rows.
palette::ColorChoiceTable choicesOf(const QJsonObject& object) {
    // Only palettes listed under "charts" are filled in; the others keep the table's starting
    // values. Comparing whole tables therefore needs a run with --palette all.
    palette::ColorChoiceTable choices;
    for (const QJsonValue& value : object.value("charts").toArray()) {
        const QJsonObject chart = value.toObject();
        const int p = chart.value("palette").toInt();
        const QJsonArray rows = chart.value("rows").toArray();
        for (int row = 1; row <= 32; ++row) {
            for (int column = 1; column <= 32; ++column) {
                // The JSON is indexed row first and from 0, the table column first and from 1, so
                // both the order and the offset change here.
                choices(p, column, row) =
                    static_cast<std::int16_t>(rows[row - 1].toArray()[column - 1].toInt());
            }
        }
    }
    return choices;
}

// The 32 x 32 source that tessarine-chart maps with --fit none, adjusted.
palette::SourcePixels builtInSource(const cli::PictureAdjustments& adjustments = {}) {
    // The order is load, fit, then adjust, so adjustments act on the 32 x 32 picture. Adjusting
    // before fitting could give other pixels, and the charts compared with the program's would
    // differ.
    const QImage fitted = cli::AdjustSourcePicture(
        cli::FitSourcePicture(cli::LoadPicture(BuiltInPicture, cli::FitChoice::None).picture,
                              cli::FitChoice::None, cli::SourceBackColor()),
        adjustments);
    palette::SourcePixels source{};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = fitted.pixel(x, y);
            // Packs red into the low byte, the reverse of QRgb's order: pure red becomes 255 and
            // pure blue 16711680. Cells run along the rows, so x = 3, y = 2 is cell 67.
            source[static_cast<std::size_t>(y * 32 + x)] =
                qRed(pixel) + 256 * qGreen(pixel) + 65536 * qBlue(pixel);
        }
    }
    return source;
}

} // namespace

// Each test runs the program as a process and works out the same result in this process from the
// core functions, then compares the two. Slots ending in _data supply the rows, and QtTest runs
// initTestCase once before them all.
class TestChartOptions : public QObject {
    Q_OBJECT

private slots:
    // The program's own plurals ("1 cell", "14 colours"), so that a chart drawn here says
    // what the program's says.
    void initTestCase() { platform::EnglishPlurals::InstallForProgram(); }
    void tidiedChartsAndTheirFigures_data();
    void tidiedChartsAndTheirFigures();
    void untidiedRunsHaveNoTidyFields();
    void adjustedPicturesAreMappedAsAdjusted_data();
    void adjustedPicturesAreMappedAsAdjusted();
    void symbolFilesLeaveTheCommonestBlankOnRequest_data();
    void symbolFilesLeaveTheCommonestBlankOnRequest();
    void usageErrorsGiveStatusTwo_data();
    void usageErrorsGiveStatusTwo();
};

void TestChartOptions::tidiedChartsAndTheirFigures_data() {
    QTest::addColumn<double>("budget");
    QTest::newRow("no rise") << 0.0;
    QTest::newRow("default") << chart::DefaultTidyBudget;
    QTest::newRow("generous") << 25.0;
}

// The charts are those of the untidied run tidied in the core, and every figure of a
// palette is that of its tidied chart.
void TestChartOptions::tidiedChartsAndTheirFigures() {
    QFETCH(double, budget);
    // The ciede2000 metric makes each untidied cell the nearest colour by the same difference that
    // tidying measures, which the mean checks below depend on. All palettes are charted because
    // whole choice tables are compared.
    const QStringList common{"--fit", "none", "--metric", "ciede2000", "--palette", "all"};
    const Run plain = runProgram(QStringList(common) << BuiltInPicture);
    // The budget travels as text with QString::number's default six significant digits. A budget
    // in the data that needs more digits would reach the program changed and fail the comparison
    // below.
    const Run tidied =
        runProgram(QStringList(common) << "--tidy" << QString::number(budget) << BuiltInPicture);
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(tidied.exitCode, 0);
    QCOMPARE(tidied.object.value("tidy").toDouble(), budget);

    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    const palette::SourcePixels source = builtInSource();
    // The expected charts start from the rows the untidied run printed, not from a mapping made
    // here, so this test covers tidying alone.
    const chart::TidiedMapping expected =
        chart::TidyMapping(palettes, source, choicesOf(plain.object), budget);
    QVERIFY(choicesOf(tidied.object) == expected.choices);

    palette::MappingResult mapping;
    mapping.ColorChoice = expected.choices;
    // The mapping handed in already holds the tidied charts. Only PaletteError is taken from the
    // result, to be compared with each palette's errorTotal.
    const auto errors = cli::TidyCharts(palettes, source, mapping, 0).mapping.PaletteError;
    const chart::SourceLab sourceLab = chart::SourceLabOf(source);
    int tidiedInAll = 0;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        const QJsonObject before = plain.object.value("palettes").toArray()[p - 1].toObject();
        const QJsonObject after = tidied.object.value("palettes").toArray()[p - 1].toObject();
        chart::CellNumbers numbers{};
        std::array<RGBValue, palette::ColorsPerPalette> colors{};
        for (int cell = 0; cell < chart::GridCells; ++cell) {
            // The figures need one flat grid per palette, so the table's column and row are worked
            // out from the cell: cell 33 is column 2 of row 2.
            numbers[static_cast<std::size_t>(cell)] =
                expected.choices(p, cell % 32 + 1, cell / 32 + 1);
        }
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            colors[static_cast<std::size_t>(k - 1)] = palettes(p, k);
        }
        const chart::ChartFigures figures =
            chart::FiguresOf(numbers, sourceLab, chart::PaletteLabOf(colors));
        QCOMPARE(after.value("tidiedCells").toInt(),
                 expected.tidiedCells[static_cast<std::size_t>(p - 1)]);
        QCOMPARE(after.value("isolatedCells").toInt(), figures.isolatedCells);
        QCOMPARE(after.value("switches").toInt(), figures.switches);
        // An absolute tolerance is used for the mean, which has been written out as JSON and read
        // back.
        QVERIFY(qAbs(after.value("meanDeltaE").toDouble() - figures.meanDeltaE) < 1e-9);
        QCOMPARE(after.value("errorTotal").toDouble(), errors(p));
        // Tidying may leave isolated cells, but it must not add to their number in any palette.
        QVERIFY(after.value("isolatedCells").toInt() <= before.value("isolatedCells").toInt());
        // A nearest-colour chart can only move away from its source.
        QVERIFY(after.value("meanDeltaE").toDouble() >= before.value("meanDeltaE").toDouble());
        // No cell may rise by more than the budget, so the mean cannot either. If 100 of the 1024
        // cells rose by the full 25, the mean would rise by about 2.44.
        QVERIFY(after.value("meanDeltaE").toDouble() <=
                before.value("meanDeltaE").toDouble() + budget + 1e-9);
        tidiedInAll += after.value("tidiedCells").toInt();
    }
    // With no rise allowed, a chart of nearest colours may have nothing to change, so a count
    // above zero is expected only for a positive budget.
    if (budget > 0) {
        QVERIFY(tidiedInAll > 0);
    }
}

// Without --tidy the keys must be missing, not merely zero, so a reader of the JSON can tell the
// run was not tidied.
void TestChartOptions::untidiedRunsHaveNoTidyFields() {
    const Run plain = runProgram({"--fit", "none", BuiltInPicture});
    QCOMPARE(plain.exitCode, 0);
    QVERIFY(!plain.object.contains("tidy"));
    QVERIFY(!plain.object.value("palettes").toArray()[0].toObject().contains("tidiedCells"));
}

// Each row gives the options as typed and the four values they should amount to. An option left
// out stands at its neutral value, which is 0 for the first three and 1 for gamma. The last row
// types neutral values outright, which must count as no adjustment.
void TestChartOptions::adjustedPicturesAreMappedAsAdjusted_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("brightness");
    QTest::addColumn<double>("contrast");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("gamma");
    QTest::newRow("brighter") << QStringList{"--brightness", "1"} << 1.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("all four") << QStringList{"--brightness", "-0.5", "--contrast", "0.4",
                                             "--saturation", "-1",   "--gamma",    "1.8"}
                              << -0.5 << 0.4 << -1.0 << 1.8;
    QTest::newRow("neutral given")
        << QStringList{"--brightness", "0", "--gamma", "1"} << 0.0 << 0.0 << 0.0 << 1.0;
}

// The rows are the mapping of the fitted picture adjusted in the core, and the JSON names
// the adjustments unless they are neutral.
void TestChartOptions::adjustedPicturesAreMappedAsAdjusted() {
    QFETCH(QStringList, options);
    QFETCH(double, brightness);
    QFETCH(double, contrast);
    QFETCH(double, saturation);
    QFETCH(double, gamma);
    const Run run =
        runProgram(QStringList{"--fit", "none", "--palette", "all"} << options << BuiltInPicture);
    QCOMPARE(run.exitCode, 0);
    // The values are given by position and are all doubles, so a change in the order of the fields
    // would still compile and would mix up the adjustments.
    const cli::PictureAdjustments adjustments{brightness, contrast, saturation, gamma};
    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    // Serves both branches below: neutral options must leave this mapping as it is, and the others
    // must change it, so a row whose adjustment had no effect cannot pass.
    const palette::ColorChoiceTable unadjusted =
        palette::MapPicture(palettes, builtInSource(), palette::MappingRequest{}).ColorChoice;
    // The run names no metric, so a default MappingRequest has to agree with the program's own
    // defaults for the tables to match.
    const palette::ColorChoiceTable expected =
        palette::MapPicture(palettes, builtInSource(adjustments), palette::MappingRequest{})
            .ColorChoice;
    QVERIFY(choicesOf(run.object) == expected);
    if (adjustments.IsNeutral()) {
        QVERIFY(!run.object.contains("adjustments"));
        QVERIFY(expected == unadjusted);
    } else {
        const QJsonObject named = run.object.value("adjustments").toObject();
        QCOMPARE(named.value("brightness").toDouble(), brightness);
        QCOMPARE(named.value("contrast").toDouble(), contrast);
        QCOMPARE(named.value("saturation").toDouble(), saturation);
        QCOMPARE(named.value("gamma").toDouble(), gamma);
        QVERIFY(!(expected == unadjusted));
    }
}

// The word after --symbols is optional. In the first row the picture's path comes straight after
// it and must be taken as the picture, not as the word. The marks travel as int and are cast back
// in the test.
void TestChartOptions::symbolFilesLeaveTheCommonestBlankOnRequest_data() {
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<int>("marks");
    QTest::newRow("symbols") << QStringList{"--symbols"}
                             << static_cast<int>(chart::CellMarks::Symbols);
    QTest::newRow("word apart") << QStringList{"--symbols", "blank-commonest"}
                                << static_cast<int>(chart::CellMarks::SymbolsBlankCommonest);
    QTest::newRow("word joined") << QStringList{"--symbols=blank-commonest"}
                                 << static_cast<int>(chart::CellMarks::SymbolsBlankCommonest);
}

// The file written is the painter's chart of the palette's rows with those marks, and not
// the one with the other marks.
void TestChartOptions::symbolFilesLeaveTheCommonestBlankOnRequest() {
    QFETCH(QStringList, symbols);
    QFETCH(int, marks);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const Run run = runProgram(
        QStringList{"--fit", "none", "--palette", "7", "--out", out.path(), "--format", "svg"}
        << symbols << BuiltInPicture);
    QCOMPARE(run.exitCode, 0);
    // One palette was asked for, so its chart is the first in the list. The file lies in the
    // temporary folder, which is removed when out goes out of scope, so it has to be read within
    // this test.
    const QJsonObject charted = run.object.value("charts").toArray()[0].toObject();
    QFile written(charted.value("chartFile").toString());
    QVERIFY(written.open(QIODevice::ReadOnly));

    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    // The document needs the mapping name the program reported and the picture's bare file name,
    // since the file is compared byte for byte. Palette 7 is the only one choicesOf fills in here,
    // and the only one drawn.
    const chart::ChartDocument document = chart::MakeChartDocument(
        palettes, choicesOf(run.object), 7, run.object.value("mapping").toString().toStdString(),
        "builtin.jpg");
    const auto drawn = [&](chart::CellMarks cellMarks) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        (void)chart::WriteChart(buffer, document,
                                {.format = chart::ChartFormat::Svg, .marks = cellMarks});
        return buffer.data();
    };
    const QByteArray file = written.readAll();
    const auto expected = static_cast<chart::CellMarks>(marks);
    QCOMPARE(file, drawn(expected));
    // Drawing with the other marks must give different bytes; otherwise the comparison above would
    // hold even if the option were ignored.
    QVERIFY(file != drawn(expected == chart::CellMarks::Symbols
                              ? chart::CellMarks::SymbolsBlankCommonest
                              : chart::CellMarks::Symbols));
}

// Rows are either words that are no number, numbers out of range, or an option lacking its
// companion. Every ordered comparison with nan is false, so a check that only asks whether a value
// is below or above a limit would let it through. The last row fails for want of --out.
void TestChartOptions::usageErrorsGiveStatusTwo_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("tidy negative") << QStringList{"--tidy", "-1"};
    QTest::newRow("tidy word") << QStringList{"--tidy", "some"};
    QTest::newRow("tidy not a number") << QStringList{"--tidy", "nan"};
    QTest::newRow("tidy huge") << QStringList{"--tidy", "1e9"};
    QTest::newRow("brightness beyond") << QStringList{"--brightness", "3"};
    QTest::newRow("contrast word") << QStringList{"--contrast", "more"};
    QTest::newRow("saturation below") << QStringList{"--saturation", "-1.5"};
    QTest::newRow("gamma zero") << QStringList{"--gamma", "0"};
    QTest::newRow("gamma infinite") << QStringList{"--gamma", "inf"};
    QTest::newRow("blank commonest without out") << QStringList{"--symbols", "blank-commonest"};
}

void TestChartOptions::usageErrorsGiveStatusTwo() {
    QFETCH(QStringList, arguments);
    // The picture is valid and comes last, so the arguments under test are the only reason to
    // refuse the run.
    const Run run = runProgram(QStringList(arguments) << BuiltInPicture);
    QCOMPARE(run.exitCode, 2);
    // A refused run must print no JSON object; the message goes to the error stream instead.
    QVERIFY(run.object.isEmpty());
    QVERIFY2(run.errors.contains("tessarine-chart:"), run.errors.constData());
}

QTEST_MAIN(TestChartOptions)
#include "test_chart_options.moc"
