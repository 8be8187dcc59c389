// tessarine-chart and projects: a project saved from the main window is charted exactly as
// the window shows it (mapping, hand edits, sentence), a bad project fails with its error
// object and status 1, and --save-project writes projects the main window opens as charted.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "cli/BatchRun.h"
#include "job/JobCommands.h"
#include "job/qt/ProjectFile.h"
#include "job/qt/ProjectSession.h"
#include "tests/picture/PictureFixtures.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;

namespace {

// Runs the built chart program as a child process and holds the JSON it prints against a main
// window living inside the test. Projects travel both ways: the window saves one that the program
// charts, and the program saves others that the window, or a second run of the program, opens.
// runProgram turns the output into a Run, chartOf picks one palette's chart from it, and the two
// numbersOf overloads flatten both sides into the same row order, so that plain lists can be
// compared. Tests that need files write them into a temporary folder of their own.
const QString Program = QStringLiteral(TESSARINE_CHART_PROGRAM);

struct Run {
    int exitCode = -1;
    QList<QJsonObject> objects;
};

// Qt's checking macros return from a void function, so a helper with a result cannot use them;
// qFatal ends the whole test program instead. A program that cannot be started lands here too,
// because waitForFinished then gives false.
Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(Program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        qFatal("tessarine-chart did not finish normally");
    }
    Run run;
    run.exitCode = process.exitCode();
    // One JSON object is expected per line, and the newline at the end leaves an empty last piece
    // to skip. A line that is not JSON becomes an empty object that still counts, so the size
    // checks notice it.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            run.objects.append(QJsonDocument::fromJson(line).object());
        }
    }
    return run;
}

// The colour numbers of the JSON's chart of one palette, row by row.
QList<int> numbersOf(const QJsonObject& chart) {
    QList<int> numbers;
    for (const QJsonValue row : chart.value("rows").toArray()) {
        for (const QJsonValue number : row.toArray()) {
            numbers.append(number.toInt());
        }
    }
    return numbers;
}

// Rows run in the outer loop to match the JSON's order, although the table takes palette, column,
// row, each counted from 1.
QList<int> numbersOf(const palette::ColorChoiceTable& table, int palette) {
    QList<int> numbers;
    for (int row = 1; row <= palette::PictureSide; ++row) {
        for (int column = 1; column <= palette::PictureSide; ++column) {
            numbers.append(table(palette, column, row));
        }
    }
    return numbers;
}

// Finds the chart by its palette number, not by its place in the array. If there is none, the
// empty object yields an empty number list and the caller's comparison fails.
QJsonObject chartOf(const QJsonObject& object, int palette) {
    for (const QJsonValue chart : object.value("charts").toArray()) {
        if (chart.toObject().value("palette").toInt() == palette) {
            return chart.toObject();
        }
    }
    return {};
}

} // namespace

class ChartProjectsTest : public QObject {
    Q_OBJECT

private slots:
    void projectIsChartedAsTheWindowShowsIt() {
        QTemporaryDir folder;
        const QString path = folder.filePath("edited.tessarine");
        auto window = testing::ShownMainWindow();
        // The click must come before the painting, because the edits are built from the numbers
        // the charts hold at that moment.
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        job::JobSession& session = window->Session();
        // Two cells of palette 9 painted by hand.
        std::vector<job::CellChange> changes;
        for (const int cell : {0, 555}) {
            // Cells count from 0 along the rows, the charts from 1: cell 555 is column 555 % 32 +
            // 1 = 12 and row 555 / 32 + 1 = 18.
            const std::int16_t before =
                (*session.Current().Charts())(9, cell % 32 + 1, cell / 32 + 1);
            // The new number lies in 1..15 and differs from the old one, so each edit is a real
            // change: 3 becomes 4, and 15 becomes 1.
            changes.push_back({.cell = cell,
                               .before = before,
                               .after = static_cast<std::int16_t>(before % 15 + 1)});
        }
        session.Do(std::make_unique<job::CellsCommand>(9, changes, "Paint"));
        // Save answers with an empty text on success. It has to follow the edits, since the
        // program sees only what is in the file.
        QVERIFY(window->Owner().Project().Save(path).isEmpty());

        const Run run = runProgram({"--palette", "all", "--quiet", path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 1);
        const QJsonObject object = run.objects.front();
        QCOMPARE(object.value("sentence").toString(), window->lblBest->text());
        QCOMPARE(object.value("mapping").toString(), QString::fromStdString(window->MappingName));
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            const QJsonObject chart = chartOf(object, p);
            QCOMPARE(numbersOf(chart), numbersOf(*window->ColorChoice, p));
            const chart::ChartDocument& document = session.Current().Chart(p);
            // The JSON array starts at 0 and colours start at 1, so colour k is found at counts[k
            // - 1].
            const QJsonArray counts = chart.value("counts").toArray();
            for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
                QCOMPARE(counts[k - 1].toInt(), document.Entry(k).count);
            }
        }

        // Asked for a new mapping, the edits are gone.
        const Run remapped = runProgram({"--palette", "9", "--remap", "--quiet", path});
        QCOMPARE(remapped.exitCode, 0);
        // The expected numbers come from the mapping's stored result, not from the window's table
        // that the first run was compared with.
        const QList<int> fresh = numbersOf(chartOf(remapped.objects.front(), 9));
        QCOMPARE(fresh, numbersOf(session.Current().Mapping()->result.ColorChoice, 9));
    }

    void badProjectFailsWithItsErrorObject_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("damaged") << QByteArray("{\"format\": \"tessarine-") << "not valid JSON";
        QTest::newRow("newer") << QByteArray("{\"format\":\"tessarine-project\",\"version\":2}")
                               << "newer Tessarine";
        // Puts 300 in front of the first colour's three channels, which makes four entries. The
        // search text has no space after the colon, so it relies on ProjectBytes writing compact
        // JSON; with another layout nothing would be replaced.
        QTest::newRow("colour of four channels")
            << QByteArray(job::ProjectBytes(job::Project{}))
                   .replace("\"palettes\":[[[", "\"palettes\":[[[300,")
            << "\"palettes[0][0]\" holds 4 entries, not 3";
    }

    void badProjectFailsWithItsErrorObject() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        const QString path = folder.filePath("bad.tessarine");
        QVERIFY(job::WriteProjectFile(path, bytes).isEmpty());
        const Run run = runProgram({"--quiet", path});
        // A file that fails still gets its one object on standard output, with the path and the
        // reason in it, besides the exit status.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.objects.size(), 1);
        QCOMPARE(run.objects.front().value("file").toString(), path);
        const QString error = run.objects.front().value("error").toString();
        QVERIFY2(error.contains("\"bad.tessarine\"") && error.contains(problem), qPrintable(error));
    }

    void helpNamesTheProjectOptions() {
        QProcess process;
        // Started directly because help is plain text, which runProgram would try to parse as
        // JSON.
        process.start(Program, {"--help"});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray help = process.readAllStandardOutput();
        for (const char* option : {"--save-project <DIR>", "--remap", ".tessarine"}) {
            QVERIFY2(help.contains(option), option);
        }
    }

    void savedProjectsOpenAsCharted() {
        QTemporaryDir folder;
        const QString picture = folder.filePath("stripes.png");
        QImage image(48, 40, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Blue reaches (47 + 39) * 3 = 258 in the last corner; qRgb keeps the low eight
                // bits, so that pixel gets 2.
                image.setPixel(x, y, qRgb(x * 5, y * 6, (x + y) * 3));
            }
        }
        QVERIFY(image.save(picture));
        const QString projects = folder.filePath("projects");
        // The seed is the largest unsigned 64-bit number. A signed integer or a double on the way
        // into the project file could not hold it exactly, and the seed check below would fail.
        const Run run =
            runProgram({"--method", "speckle", "--seed", "18446744073709551615", "--gamma", "1.5",
                        "--save-project", projects, "--quiet", picture});
        QCOMPARE(run.exitCode, 0);
        const QString project =
            QDir(projects).filePath(cli::ChartStem(picture) + QStringLiteral(".tessarine"));
        QCOMPARE(run.objects.front().value("project").toString(), project);

        auto window = testing::ShownMainWindow();
        QVERIFY(window->Owner().OpenProject(project));
        const QJsonObject object = run.objects.front();
        // The array lists the best palette first, and that one's chart is compared with the
        // window.
        const int best = object.value("best").toArray().first().toInt();
        QCOMPARE(numbersOf(*window->ColorChoice, best), numbersOf(chartOf(object, best)));
        QCOMPARE(window->lblBest->text(), object.value("sentence").toString());
        const job::JobState state = window->Session().Current().Snapshot();
        QCOMPARE(state.mapping->request.seed, 18446744073709551615ULL);
        QCOMPARE(state.source.originalWidth, 48);
        QCOMPARE(state.source.adjustments.gamma, 1.5);
        QVERIFY(state.source.fit.has_value());
        // The original came along, so the fit can be redone elsewhere.
        QCOMPARE(window->Owner().Project().CurrentProject().originalBytes.size(),
                 QFileInfo(picture).size());
    }

    void largeSavedProjectsOpenAfterOtherPictures() {
        QTemporaryDir folder;
        QImage photo(6000, 4000, QImage::Format_RGB888);
        photo.fill(qRgb(200, 120, 40));
        // The order matters: the loop for the second run picks these by index, with 0 the small
        // picture and 3 the photo.
        const QStringList pictures{
            testing::saved(folder, "small.png", QImage(40, 30, QImage::Format_RGB32)),
            testing::written(folder, "wide.png",
                             testing::sixteenBitPng(6000, 6000, 0x9090, 0x9090, 0x9090)),
            testing::written(folder, "huge.png",
                             testing::sixteenBitPng(8000, 8000, 0x2020, 0x2020, 0x2020)),
            testing::written(folder, "photo.jpg", testing::encoded(photo, "JPEG")),
        };
        // Gives back the photo's 72,000,000 bytes (6000 * 4000 pixels of 3 bytes) before the child
        // process starts its own work on the large pictures.
        photo = QImage();
        const QString projects = folder.filePath("projects");
        const Run saved = runProgram(QStringList{"--save-project", projects, "--quiet"} + pictures);
        QCOMPARE(saved.exitCode, 0);
        // Read back in one run, each after the others and after a picture.
        QStringList again{pictures[0]};
        // Opens the projects in the reverse of the order they were saved in, after the small
        // picture: photo, huge, wide, small. That makes five inputs and so five objects.
        for (const int picture : {3, 2, 1, 0}) {
            again.append(QDir(projects).filePath(cli::ChartStem(pictures[picture]) + ".tessarine"));
        }
        const Run opened = runProgram(QStringList{"--quiet"} + again);
        QCOMPARE(opened.exitCode, 0);
        QCOMPARE(opened.objects.size(), again.size());
        for (const QJsonObject& object : opened.objects) {
            // Passes the program's own reason on as the failure message.
            QVERIFY2(!object.contains("error"), qPrintable(object.value("error").toString()));
        }
    }
};

// Builds a full QApplication, which the main window's widgets need.
QTEST_MAIN(ChartProjectsTest)
#include "test_chart_projects.moc"
