// The JSON objects of tessarine-chart built from results made in the test, including the
// fields that the palette scores and the chart document fill.

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "cli/ResultJson.h"

using namespace tessarine;
using namespace tessarine::cli;

namespace {

// Builds a mapped picture with the parts that the tests have in common. Measures, best palettes by
// score, charts and error are left unset, so each test adds just the parts it is about and can
// check that the others stay out of the JSON.
PictureResult mappedPicture() {
    PictureResult result;
    result.file = QStringLiteral("/pictures/cat.png");
    result.size = QSize(40, 30);
    result.fit = FitChoice::Fill;
    result.method = MethodChoice::Speckle;
    result.metric = MetricChoice::Ciede2000;
    // The largest 64-bit unsigned value. A JSON number read as a double could not hold it exactly,
    // which is why the seed is expected as a string.
    result.seed = 18446744073709551615ULL;
    result.mappingName = "Semi-Random (Speckly)";
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        // Totals fall as the palette number rises, from 1000.1 for palette 1 to 62.6 for palette
        // 16, which agrees with the best pair 16 and 15 set below.
        result.mapping.PaletteError(p) = 1000.0 / p + 0.1;
        for (int row = 1; row <= 32; ++row) {
            for (int column = 1; column <= 32; ++column) {
                // Stays within 1 to 15 and weighs row and column differently, so swapping them
                // shows. For palette 2, row 5, column 7 gives 24 % 15 + 1 = 10, while row 7,
                // column 5 gives 14.
                result.mapping.ColorChoice(p, column, row) =
                    static_cast<std::int16_t>((p + row * 3 + column) % 15 + 1);
            }
        }
    }
    result.best = palette::PalettePair{16, 15};
    return result;
}

} // namespace

// The tests share no state. Each one builds its own result, turns it into JSON and compares
// fields, so they can run in any order.
class TestResultJson : public QObject {
    Q_OBJECT

private slots:
    void mappedPictureWithEveryPartOfTheCore();
    void fieldsOfMissingPartsAreLeftOut();
    void chartFileErrorKeepsTheResults();
    void loadFailures();
    void linesAreWhatQJsonDocumentWrites();
};

void TestResultJson::mappedPictureWithEveryPartOfTheCore() {
    PictureResult result = mappedPicture();
    std::array<PaletteMeasures, palette::PaletteCount> measures{};
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        // Each field gets its own multiple of the palette number, so a value written under the
        // wrong key is noticed. Palette 4 has score 2, mean 1, 40 switches and 4 isolated cells.
        measures[static_cast<std::size_t>(p - 1)] = {p * 0.5, p * 0.25, p * 10, p};
    }
    result.measures = measures;
    // Deliberately unlike the pair in best, so the two keys cannot be mixed up unseen.
    result.bestByScore = palette::PalettePair{1, 2};
    ChartSummary summary;
    for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
        // Fourteen colours have 7 cells and colour 4 has the remaining 926, which adds up to the
        // 1024 cells of a 32 x 32 chart.
        summary.counts[static_cast<std::size_t>(k - 1)] = k == 4 ? 1024 - 14 * 7 : 7;
    }
    const auto step = [](int number, std::vector<chart::RowRuns> rows) {
        chart::CopyStep made;
        made.number = number;
        made.rows = std::move(rows);
        return made;
    };
    // The steps cover a row with two runs, a run of a single column, a run over the full width and
    // a step with more than one row.
    summary.copyPlan = {step(4, {chart::RowRuns{3, {{4, 9}, {12, 12}}}}),
                        step(9, {chart::RowRuns{1, {{1, 32}}}, chart::RowRuns{2, {{5, 6}}}})};
    // Palette 16 stands before palette 2 on purpose: the charts must come out in the order given,
    // not sorted by number.
    result.charts = {ChartResult{16, summary, QStringLiteral("/out/cat-p16.pdf")},
                     ChartResult{2, summary, QStringLiteral("/out/cat-p02.pdf")}};

    // Through the text and back, as a reader of the output sees it.
    const QJsonObject object =
        QJsonDocument::fromJson(QJsonDocument(PictureJson(result)).toJson()).object();
    QCOMPARE(object.value("file").toString(), QStringLiteral("/pictures/cat.png"));
    // The extra parentheses are needed because the preprocessor would take the commas inside the
    // braces as separating macro arguments.
    QCOMPARE(object.value("size").toObject(), (QJsonObject{{"width", 40}, {"height", 30}}));
    QCOMPARE(object.value("fit").toString(), QStringLiteral("fill"));
    QCOMPARE(object.value("method").toString(), QStringLiteral("speckle"));
    QCOMPARE(object.value("metric").toString(), QStringLiteral("ciede2000"));
    QCOMPARE(object.value("mapping").toString(), QStringLiteral("Semi-Random (Speckly)"));
    QCOMPARE(object.value("seed").toString(), QStringLiteral("18446744073709551615"));
    QCOMPARE(object.value("best").toArray(), (QJsonArray{16, 15}));
    QCOMPARE(object.value("bestByScore").toArray(), (QJsonArray{1, 2}));
    QCOMPARE(object.value("sentence").toString(),
             QStringLiteral("I think the most accurate palette would be 16 or 15."));
    QVERIFY(!object.contains("error"));

    const QJsonArray palettes = object.value("palettes").toArray();
    // The scores are listed for all 16 palettes although two have a chart.
    QCOMPARE(palettes.size(), 16);
    for (int p = 1; p <= 16; ++p) {
        const QJsonObject entry = palettes[p - 1].toObject();
        QCOMPARE(entry.value("palette").toInt(), p);
        // QCOMPARE allows doubles a tiny relative difference, so this checks the value and not its
        // exact spelling; the last test looks at the text itself.
        QCOMPARE(entry.value("errorTotal").toDouble(), 1000.0 / p + 0.1);
        QCOMPARE(entry.value("score").toDouble(), p * 0.5);
        QCOMPARE(entry.value("meanDeltaE").toDouble(), p * 0.25);
        QCOMPARE(entry.value("switches").toInt(), p * 10);
        QCOMPARE(entry.value("isolatedCells").toInt(), p);
    }

    const QJsonArray charts = object.value("charts").toArray();
    QCOMPARE(charts.size(), 2);
    const QJsonObject chart = charts[1].toObject();
    QCOMPARE(chart.value("palette").toInt(), 2);
    QCOMPARE(chart.value("chartFile").toString(), QStringLiteral("/out/cat-p02.pdf"));
    // Row 5, column 7 of palette 2: rows and columns in reading order.
    QCOMPARE(chart.value("rows").toArray()[4].toArray()[6].toInt(), (2 + 5 * 3 + 7) % 15 + 1);
    const QJsonArray counts = chart.value("counts").toArray();
    QCOMPARE(counts.size(), 15);
    // Arrays count from 0, so index 3 is colour 4, the one with the odd count.
    QCOMPARE(counts[3].toInt(), 1024 - 14 * 7);
    QCOMPARE(counts[0].toInt(), 7);
    const QJsonArray plan = chart.value("copyPlan").toArray();
    QCOMPARE(plan.size(), 2);
    // A run becomes a two-element array, and one that covers a single column still has both
    // numbers, as in 12, 12. The order of the keys does not matter when objects are compared.
    QCOMPARE(
        plan[0].toObject(),
        (QJsonObject{{"colour", 4},
                     {"rows", QJsonArray{QJsonObject{
                                  {"row", 3},
                                  {"runs", QJsonArray{QJsonArray{4, 9}, QJsonArray{12, 12}}}}}}}));
    QCOMPARE(plan[1].toObject().value("rows").toArray().size(), 2);
}

void TestResultJson::fieldsOfMissingPartsAreLeftOut() {
    PictureResult result = mappedPicture();
    result.method = MethodChoice::Closest;
    // The seed is optional, and an unset one must leave no key behind, not an empty or null one.
    result.seed.reset();
    // A chart without a summary and without a file name, the least that a chart can hold.
    result.charts = {ChartResult{16, std::nullopt, {}}};
    const QJsonObject object = PictureJson(result);
    QVERIFY(!object.contains("seed"));
    QVERIFY(!object.contains("bestByScore"));
    for (const QJsonValue& entry : object.value("palettes").toArray()) {
        // keys() comes back sorted, so the expected list has to be in alphabetical order.
        QCOMPARE(entry.toObject().keys(), (QStringList{"errorTotal", "palette"}));
    }
    const QJsonObject chart = object.value("charts").toArray()[0].toObject();
    // Without a summary both counts and copyPlan go, and an empty path takes chartFile with it.
    // The rows come from the mapping and stay.
    QCOMPARE(chart.keys(), (QStringList{"palette", "rows"}));
    QCOMPARE(chart.value("rows").toArray().size(), 32);
    for (const QJsonValue& row : chart.value("rows").toArray()) {
        QCOMPARE(row.toArray().size(), 32);
    }
}

void TestResultJson::chartFileErrorKeepsTheResults() {
    PictureResult result = mappedPicture();
    // A chart file that fails comes after the mapping is done, so the error is added next to the
    // results and does not replace them.
    result.error = QStringLiteral("The chart file /out/cat-p16.png could not be written: "
                                  "no space left on the disk.");
    const QJsonObject object = PictureJson(result);
    QCOMPARE(object.value("error").toString(), result.error);
    QCOMPARE(object.value("palettes").toArray().size(), 16);
}

void TestResultJson::loadFailures() {
    SourcePicture huge;
    // For this problem the claimed size is part of the report, in the JSON as an object and in the
    // printed line as width x height.
    huge.problem = PictureProblem::TooLarge;
    huge.claimedSize = QSize(90000, 9000);
    const QJsonObject object = LoadFailureJson(QStringLiteral("big.png"), huge);
    QCOMPARE(object,
             (QJsonObject{{"file", "big.png"},
                          {"error", "too large"},
                          {"claimedSize", QJsonObject{{"width", 90000}, {"height", 9000}}}}));
    QCOMPARE(LoadFailureLine(QStringLiteral("big.png"), huge),
             QStringLiteral("could not load big.png: this file is too large (90000 x 9000 "
                            "pixels)."));

    SourcePicture damaged;
    damaged.problem = PictureProblem::Damaged;
    // Other problems give no size: the object is compared whole, so a claimedSize key here would
    // fail the test.
    QCOMPARE(LoadFailureJson(QStringLiteral("a.jpg"), damaged),
             (QJsonObject{{"file", "a.jpg"}, {"error", "damaged"}}));
}

// Each line, read and written again by QJsonDocument, comes out byte for byte the same: the
// key order, the numbers' spelling and the escapes are Qt's own.
void TestResultJson::linesAreWhatQJsonDocumentWrites() {
    PictureResult full = mappedPicture();
    std::array<PaletteMeasures, palette::PaletteCount> measures{};
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        // The square roots give long fractions for most palettes and whole numbers for 3 and 12,
        // and the zeros add another spelling, so different ways of writing a number are tried.
        measures[static_cast<std::size_t>(p - 1)] = {std::sqrt(p * 3.0), 0.0, p * 10, 0};
    }
    full.measures = measures;
    ChartSummary summary;
    // The counts need not add up to a full chart here, because the text is compared with itself
    // after a round trip.
    summary.counts.fill(3);
    chart::CopyStep step;
    step.number = 2;
    step.rows = {chart::RowRuns{3, {{4, 9}, {12, 12}}}};
    summary.copyPlan = {step};
    // The accented letter and the quotes test how strings are written, and the second chart tests
    // the form with parts left out.
    full.charts = {ChartResult{16, summary, QStringLiteral("/out/caf\u00e9 \"1\"-p16.png")},
                   ChartResult{3, std::nullopt, {}}};
    full.error = QStringLiteral("tab\there");
    full.bestByScore = palette::PalettePair{3, 16};
    full.tidyBudget = 2.5;
    full.tidiedCells.fill(7);
    full.adjustments = PictureAdjustments{.brightness = 0.5, .contrast = -0.25, .gamma = 1.1};
    // A control character and a backslash, both of which JSON requires to be escaped.
    full.file = QStringLiteral("/pictures/\u0001odd\\name.png");
    PictureResult plain = mappedPicture();
    plain.seed.reset();

    SourcePicture huge;
    huge.problem = PictureProblem::TooLarge;
    huge.claimedSize = QSize(90000, 9000);
    SourcePicture damaged;
    damaged.problem = PictureProblem::Damaged;

    // The four lines cover a result with its optional parts, one without them, and a load failure
    // with and without a size.
    const QByteArray lines[] = {PictureJsonLine(full), PictureJsonLine(plain),
                                LoadFailureJsonLine(QStringLiteral("big.png"), huge),
                                LoadFailureJsonLine(QStringLiteral("a.jpg"), damaged)};
    for (const QByteArray& line : lines) {
        QVERIFY(line.endsWith('\n'));
        // One object to a line: a line break inside the text would split it for a reader that goes
        // line by line.
        QCOMPARE(line.count('\n'), 1);
        QJsonParseError error{};
        const QJsonDocument read = QJsonDocument::fromJson(line, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // QJsonObject keeps its keys sorted, so a line with keys in another order would come back
        // different. The compact form ends without a line break, so one is added before comparing.
        QCOMPARE(line, read.toJson(QJsonDocument::Compact) + '\n');
    }
}

QTEST_MAIN(TestResultJson)
#include "test_result_json.moc"
