// tessarine-chart's choices that the main window has no button for: which palette
// --palette best charts when colours are compared by eye, and what the error stream holds
// beside the program's own lines.
#include <algorithm>

#include <QBuffer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/cli/ChartProgramRun.h"
#include "tests/support/FixtureFiles.h"

using namespace tessarine::testing;

class TestChartChoices : public QObject {
    Q_OBJECT

private slots:
    void bestGoesByTheScoreWhenColoursAreComparedByEye_data();
    void bestGoesByTheScoreWhenColoursAreComparedByEye();
    void qtNotesOnlyWithVerbose_data();
    void qtNotesOnlyWithVerbose();
};

void TestChartChoices::bestGoesByTheScoreWhenColoursAreComparedByEye_data() {
    QTest::addColumn<QString>("metric");
    QTest::addColumn<bool>("byScore");
    QTest::newRow("rgb: the least error, as the main window") << "rgb" << false;
    QTest::newRow("ciede2000: the best score") << "ciede2000" << true;
    QTest::newRow("oklab: the best score") << "oklab" << true;
}

void TestChartChoices::bestGoesByTheScoreWhenColoursAreComparedByEye() {
    QFETCH(QString, metric);
    QFETCH(bool, byScore);
    const Run run = runProgram({"--fit", "none", "--metric", metric, BuiltInPicture});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject object = run.objects[0];
    // bestByScore: the two least scores, equal ones by palette number.
    QList<std::pair<double, int>> ranked;
    for (const QJsonValue palette : object.value("palettes").toArray()) {
        ranked.append({palette.toObject().value("score").toDouble(),
                       palette.toObject().value("palette").toInt()});
    }
    std::sort(ranked.begin(), ranked.end());
    QCOMPARE(object.value("bestByScore").toArray(),
             (QJsonArray{ranked[0].second, ranked[1].second}));
    const int byError = object.value("best").toArray()[0].toInt();
    const int charted = object.value("charts").toArray()[0].toObject().value("palette").toInt();
    QCOMPARE(charted, byScore ? ranked[0].second : byError);
    if (metric == QLatin1String("oklab")) {
        // The built-in picture is one where the two disagree, so the choice shows.
        QVERIFY(ranked[0].second != byError);
    }
}

void TestChartChoices::qtNotesOnlyWithVerbose_data() {
    QTest::addColumn<bool>("verbose");
    QTest::newRow("quiet by default") << false;
    QTest::newRow("--verbose") << true;
}

void TestChartChoices::qtNotesOnlyWithVerbose() {
    QFETCH(bool, verbose);
    // A JPEG cut short makes the JPEG library note the missing data, and no runtime folder
    // makes Qt note that; neither is the program's own line.
    QTemporaryDir folder;
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QVERIFY(patterned(200, 200, 5).save(&encoded, "JPEG"));
    const QString cut = written(folder, "cut.jpg", encoded.data().left(encoded.data().size() / 3));
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    bare.remove("XDG_RUNTIME_DIR");
    QStringList arguments{"--fit", "fill", cut};
    if (verbose) {
        arguments.prepend("--verbose");
    }
    const Run run = runProgram(arguments, Output::Json, bare);
    QCOMPARE(run.objects.size(), 1);
    if (verbose) {
        QVERIFY2(run.errors.contains("JPEG") && run.errors.contains("XDG_RUNTIME_DIR"),
                 run.errors.constData());
    } else {
        QVERIFY2(run.errors.isEmpty(), run.errors.constData());
    }
}

QTEST_MAIN(TestChartChoices)
#include "test_chart_choices.moc"
