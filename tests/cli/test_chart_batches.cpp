// tessarine-chart in batches that are split, resumed and run again: picture lists, shares,
// output names, the journal, reproducible files and exit statuses.

#include <csignal>
#include <cstring>

#include <signal.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "chart/qt/PageThreads.h"
#include "chart/qt/PdfDates.h"
#include "cli/BatchRun.h"
#include "cli/OutputJournal.h"
#include "cli/PictureHeader.h"
#include "cli/PictureJob.h"
#include "cli/PictureList.h"
#include "palette/PaletteWorkers.h"
#include "picture/qt/FileNames.h"
#include "tests/cli/ChartProgramRun.h"

using namespace tessarine;
using namespace tessarine::testing;
using namespace Qt::StringLiterals;

namespace {

// The program run in a folder of the test's, with standard input given, so that pictures can
// be named by relative paths as a batch engine names them.
Run runIn(const QString& folder, const QStringList& arguments, const QByteArray& input = {},
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(Program, arguments);
    process.write(input);
    process.closeWriteChannel();
    return finishedRun(process);
}

// Every file under folder (hidden ones too) by its path relative to folder, with the SHA-256
// of its bytes.
QMap<QString, QByteArray> filesUnder(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qFatal("cannot read %s", qPrintable(path));
        }
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

QString chartFileOf(const QJsonObject& object) {
    return object.value("charts").toArray().at(0).toObject().value("chartFile").toString();
}

} // namespace

class TestChartBatches : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listsSplitAsTheyAreWritten_data();
    void listsSplitAsTheyAreWritten();
    void listsFollowTheArguments();
    void sharesPartitionAnyList();
    void sharesOfTheProgramMakeTheWholeRun();
    void sharesOutOfRangeAreRefused_data();
    void sharesOutOfRangeAreRefused();
    void picturesOfOneNameGetTheirOwnCharts();
    void filesOfOtherPicturesAreNotReplaced();
    void skipExistingRedoesOnlyWhatIsMissing();
    void aResumedRunEndsAsOneUninterruptedRun();
    void pdfDatesFollowSourceDateEpoch_data();
    void pdfDatesFollowSourceDateEpoch();
    void theSameRunGivesTheSameBytes();
    void threadsNeverOutnumberTheCores_data();
    void threadsNeverOutnumberTheCores();
    void pageThreadsKeepToTheirLimit();
    void headersTellWhatDecodesInBands_data();
    void headersTellWhatDecodesInBands();
    void aPictureReadInBandsIsHeldByItsColumns();
    void retriableReasonsAreTold_data();
    void retriableReasonsAreTold();

private:
    QTemporaryDir folder_;
    // Pictures made in the test, under folder_: a/icon.png, b/icon.png and p0.png .. p39.png.
    QStringList pictures_;
};

void TestChartBatches::initTestCase() {
    QVERIFY(folder_.isValid());
    QVERIFY(QDir(folder_.path()).mkpath("a") && QDir(folder_.path()).mkpath("b"));
    QVERIFY(patterned(8, 8, 1).save(folder_.filePath("a/icon.png")));
    QVERIFY(patterned(8, 8, 2).save(folder_.filePath("b/icon.png")));
    pictures_ << "a/icon.png"
              << "b/icon.png";
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i);
        QVERIFY(patterned(6, 5, i + 3).save(folder_.filePath(name)));
        pictures_ << name;
    }
}

void TestChartBatches::listsSplitAsTheyAreWritten_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("separator");
    QTest::addColumn<QStringList>("names");
    const int lines = static_cast<int>(cli::ListSeparator::LineEnd);
    const int nul = static_cast<int>(cli::ListSeparator::Nul);
    QTest::newRow("lines") << QByteArray("a.png\nb c.png\n") << lines
                           << QStringList{"a.png", "b c.png"};
    QTest::newRow("last line without its end")
        << QByteArray("a.png\nb.png") << lines << QStringList{"a.png", "b.png"};
    QTest::newRow("empty lines are no names")
        << QByteArray("\n\na.png\n\n") << lines << QStringList{"a.png"};
    QTest::newRow("nothing") << QByteArray() << lines << QStringList{};
    QTest::newRow("NUL-separated names may hold line ends")
        << QByteArray("a\nb.png\0c.png\0", 14) << nul << QStringList{"a\nb.png", "c.png"};
    QTest::newRow("NUL list without the last NUL")
        << QByteArray("a.png\0b.png", 11) << nul << QStringList{"a.png", "b.png"};
    QTest::newRow("bytes that are not UTF-8 keep naming their file")
        << QByteArray("caf\xe9.png\n") << lines
        << QStringList{picture::NameFromBytes(QByteArray("caf\xe9.png"))};
}

void TestChartBatches::listsSplitAsTheyAreWritten() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, separator);
    QFETCH(QStringList, names);
    QCOMPARE(cli::PictureNamesInList(bytes, static_cast<cli::ListSeparator>(separator)), names);
}

// The arguments' pictures come first, then each list's in the order given; a list from a
// file and one from standard input, by lines or by NULs, give the same lines as arguments.
void TestChartBatches::listsFollowTheArguments() {
    const QString folder = folder_.path();
    const QStringList common{"--quiet", "--jobs", "2"};
    const Run asArguments =
        runIn(folder, common + QStringList{"p0.png", "p1.png", "p2.png", "p3.png"});
    QCOMPARE(asArguments.exitCode, 0);
    QCOMPARE(asArguments.objects.size(), 4);

    QFile list(folder_.filePath("list.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("p1.png\n\np2.png\n");
    list.close();
    const Run fromFileAndInput = runIn(
        folder, common + QStringList{"p0.png", "--files-from", "list.txt", "--files-from", "-"},
        "p3.png\n");
    QCOMPARE(fromFileAndInput.exitCode, 0);
    QCOMPARE(fromFileAndInput.output, asArguments.output);

    const Run byNul = runIn(folder, common + QStringList{"--null", "--files-from", "-"},
                            QByteArray("p0.png\0p1.png\0p2.png\0p3.png\0", 28));
    QCOMPARE(byNul.exitCode, 0);
    QCOMPARE(byNul.output, asArguments.output);

    const Run emptyList = runIn(folder, common + QStringList{"--files-from", "-"});
    QCOMPARE(emptyList.exitCode, 0);
    QVERIFY(emptyList.output.isEmpty());

    const Run missingList = runIn(folder, common + QStringList{"--files-from", "none.txt"});
    QCOMPARE(missingList.exitCode, 2);
    QVERIFY(missingList.output.isEmpty());
    QVERIFY2(missingList.errors.contains("none.txt"), missingList.errors.constData());
}

// Over random lists (with repeats, in any order) the shares are disjoint, together are the
// whole list in its order, and a picture's share does not depend on the list it is in.
void TestChartBatches::sharesPartitionAnyList() {
    QRandomGenerator random(20270103);
    for (int round = 0; round < 200; ++round) {
        QStringList list;
        const int length = static_cast<int>(random.bounded(0, 300));
        for (int i = 0; i < length; ++i) {
            QString name = QStringLiteral("dir%1/").arg(random.bounded(5));
            const int letters = static_cast<int>(random.bounded(1, 12));
            for (int k = 0; k < letters; ++k) {
                name += QChar(u'a' + static_cast<char16_t>(random.bounded(26)));
            }
            list.append(name + QStringLiteral(".png"));
            if (random.bounded(10) == 0) {
                list.append(list.at(static_cast<qsizetype>(random.bounded(list.size()))));
            }
        }
        const auto count = static_cast<std::uint64_t>(random.bounded(1, 40));
        QMap<QString, std::uint64_t> shareOf;
        QList<QStringList> shares;
        for (std::uint64_t k = 0; k < count; ++k) {
            shares.append(cli::PicturesOfShare(list, k, count));
            for (const QString& path : shares.constLast()) {
                // Each path falls in one share only, repeats included.
                QVERIFY(shareOf.value(path, k) == k);
                shareOf.insert(path, k);
            }
        }
        // Put back together by each picture's share, the shares give the list itself.
        QList<qsizetype> next(static_cast<qsizetype>(count), 0);
        for (const QString& path : list) {
            QVERIFY(shareOf.contains(path));
            const auto k = static_cast<qsizetype>(shareOf.value(path));
            QCOMPARE(shares[k].at(next[k]++), path);
        }
        qsizetype total = 0;
        for (qsizetype k = 0; k < shares.size(); ++k) {
            QCOMPARE(next[k], shares[k].size());
            total += shares[k].size();
        }
        QCOMPARE(total, list.size());
        // Shuffled, every picture stays in its share.
        QStringList shuffled = list;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (std::uint64_t k = 0; k < count; ++k) {
            for (const QString& path : cli::PicturesOfShare(shuffled, k, count)) {
                QCOMPARE(shareOf.value(path), k);
            }
        }
    }
}

// Four shares into one folder give, line for line and byte for byte, what one run gives.
void TestChartBatches::sharesOfTheProgramMakeTheWholeRun() {
    QTemporaryDir whole;
    QTemporaryDir split;
    const QStringList common{"--quiet", "--out", "out", "--files-from", "-"};
    const QByteArray list = (pictures_.join('\n') + '\n').toUtf8();
    const auto linkPictures = [&](const QString& into) {
        for (const QString& sub : {u"a"_s, u"b"_s}) {
            QDir(into).mkpath(sub);
        }
        for (const QString& picture : pictures_) {
            QVERIFY(QFile::link(folder_.filePath(picture), QDir(into).filePath(picture)));
        }
    };
    linkPictures(whole.path());
    linkPictures(split.path());
    const Run one = runIn(whole.path(), common, list);
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(one.objects.size(), pictures_.size());
    QMap<QString, QByteArray> lineOf;
    for (const QByteArray& line : one.output.split('\n')) {
        if (!line.isEmpty()) {
            lineOf.insert(QJsonDocument::fromJson(line).object().value("file").toString(), line);
        }
    }
    qsizetype lines = 0;
    for (int k = 0; k < 4; ++k) {
        const Run share =
            runIn(split.path(), common + QStringList{"--shard", u"%1/4"_s.arg(k)}, list);
        QCOMPARE(share.exitCode, 0);
        for (const QByteArray& line : share.output.split('\n')) {
            if (!line.isEmpty()) {
                const QString file =
                    QJsonDocument::fromJson(line).object().value("file").toString();
                QCOMPARE(line, lineOf.value(file));
                ++lines;
            }
        }
    }
    QCOMPARE(lines, pictures_.size());
    QCOMPARE(filesUnder(split.filePath("out")), filesUnder(whole.filePath("out")));
}

void TestChartBatches::sharesOutOfRangeAreRefused_data() {
    QTest::addColumn<QString>("shard");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("first of four") << "0/4" << true;
    QTest::newRow("last of four") << "3/4" << true;
    QTest::newRow("the only one") << "0/1" << true;
    QTest::newRow("one past the last") << "4/4" << false;
    QTest::newRow("far past") << "9/4" << false;
    QTest::newRow("negative") << "-1/4" << false;
    QTest::newRow("no shares") << "0/0" << false;
    QTest::newRow("no slash") << "1" << false;
    QTest::newRow("words") << "one/four" << false;
    QTest::newRow("empty count") << "1/" << false;
}

void TestChartBatches::sharesOutOfRangeAreRefused() {
    QFETCH(QString, shard);
    QFETCH(bool, accepted);
    const Run run = runIn(folder_.path(), {"--quiet", "--shard", shard, "p0.png"});
    QCOMPARE(run.exitCode, accepted ? 0 : 2);
    if (!accepted) {
        QVERIFY(run.output.isEmpty());
        QVERIFY2(run.errors.contains("--shard"), run.errors.constData());
    }
}

// Two pictures of one name in one run, and the same picture in two runs with other
// pictures around it, get names from their paths alone.
void TestChartBatches::picturesOfOneNameGetTheirOwnCharts() {
    QTemporaryDir out;
    const Run both =
        runIn(folder_.path(), {"--quiet", "--out", out.path(), "a/icon.png", "b/icon.png"});
    QCOMPARE(both.exitCode, 0);
    const QString first = chartFileOf(both.objects.value(0));
    const QString second = chartFileOf(both.objects.value(1));
    QVERIFY(first != second);
    QVERIFY(QFileInfo(first).fileName().startsWith("icon-"));
    const Run alone =
        runIn(folder_.path(), {"--quiet", "--out", out.path(), "p5.png", "b/icon.png"});
    QCOMPARE(alone.exitCode, 0);
    QCOMPARE(chartFileOf(alone.objects.value(1)), second);
}

// An output name taken by a file the journal does not know, or by another picture's outputs,
// is refused and the file left as it was; --overwrite replaces it.
void TestChartBatches::filesOfOtherPicturesAreNotReplaced() {
    QTemporaryDir out;
    const QString journal = QDir(out.path()).filePath(cli::JournalFolderName);
    const QString stem = cli::ChartStem("p7.png");
    const QString chart =
        QDir(out.path()).filePath(stem + "-p" + QString::number(1).rightJustified(2, '0'));
    // A file of someone else's at the chart's name.
    const QStringList arguments{"--quiet", "--palette", "1", "--out", out.path(), "p7.png"};
    QFile stranger(chart + ".png");
    QVERIFY(stranger.open(QIODevice::WriteOnly));
    stranger.write("someone else's");
    stranger.close();
    const Run refused = runIn(folder_.path(), arguments);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.objects.value(0).value("error").toString().contains("--overwrite"));
    QVERIFY(
        !refused.objects.value(0).value("charts").toArray().at(0).toObject().contains("chartFile"));
    QVERIFY(stranger.open(QIODevice::ReadOnly));
    QCOMPARE(stranger.readAll(), QByteArray("someone else's"));
    stranger.close();

    const Run replaced = runIn(folder_.path(), arguments + QStringList{"--overwrite"});
    QCOMPARE(replaced.exitCode, 0);
    QCOMPARE(chartFileOf(replaced.objects.value(0)), chart + ".png");
    QVERIFY(QFileInfo(chart + ".png").size() > 1000);
    // Now the journal knows the chart as p7's: a run again replaces it without a word.
    QCOMPARE(runIn(folder_.path(), arguments).exitCode, 0);

    // The outputs of p7 as the journal would give them to another picture's stem: that
    // picture is refused whole, with an error object, and nothing of p7 changes.
    const QString otherStem = cli::ChartStem("p8.png");
    QVERIFY(QFile::copy(QDir(journal).filePath(stem + ".record"),
                        QDir(journal).filePath(otherStem + ".record")));
    const QMap<QString, QByteArray> before = filesUnder(out.path());
    const Run other = runIn(folder_.path(), {"--quiet", "--out", out.path(), "p8.png"});
    QCOMPARE(other.exitCode, 1);
    QCOMPARE(other.objects.value(0).keys(), (QStringList{"error", "file"}));
    QVERIFY2(other.objects.value(0).value("error").toString().contains("p7.png"),
             other.output.constData());
    QCOMPARE(filesUnder(out.path()), before);
    QCOMPARE(
        runIn(folder_.path(), {"--quiet", "--out", out.path(), "--overwrite", "p8.png"}).exitCode,
        0);
}

// A picture whose outputs are in place is passed over, its line given as it was; a picture
// with an output missing, or asked for with other options, is done again.
void TestChartBatches::skipExistingRedoesOnlyWhatIsMissing() {
    QTemporaryDir out;
    const QStringList arguments{"--quiet",        "--out",    out.path(),
                                "--save-project", out.path(), "--skip-existing",
                                "p10.png",        "p11.png",  "p12.png"};
    const Run first = runIn(folder_.path(), arguments);
    QCOMPARE(first.exitCode, 0);
    const QString kept = chartFileOf(first.objects.value(0));
    const QString lost = chartFileOf(first.objects.value(1));
    const QString lostProject = first.objects.value(2).value("project").toString();
    const QDateTime keptTime = QFileInfo(kept).lastModified();
    QVERIFY(QFile::remove(lost) && QFile::remove(lostProject));
    QTest::qWait(20); // a rewritten file would show a later time
    const Run again = runIn(folder_.path(), arguments);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.output, first.output);
    QVERIFY(QFile::exists(lost) && QFile::exists(lostProject));
    QCOMPARE(QFileInfo(kept).lastModified(), keptTime);

    // Other options make other outputs: nothing is skipped.
    const Run other = runIn(folder_.path(), QStringList{"--palette", "all"} + arguments);
    QCOMPARE(other.exitCode, 0);
    QCOMPARE(other.objects.value(0).value("charts").toArray().size(), 16);
}

// A run stopped by SIGTERM and run again with --skip-existing leaves exactly the files and
// bytes, and writes across its two runs exactly the lines, of one run that was not stopped.
void TestChartBatches::aResumedRunEndsAsOneUninterruptedRun() {
    // Both runs in one folder: a project names its picture by its absolute path.
    QTemporaryDir folder;
    constexpr int Copies = 300;
    QByteArray list;
    for (int i = 0; i < Copies; ++i) {
        list += "p" + QByteArray::number(i % 40) + "-" + QByteArray::number(i) + ".png\n";
        QVERIFY(QFile::link(folder_.filePath(u"p%1.png"_s.arg(i % 40)),
                            folder.filePath(u"p%1-%2.png"_s.arg(i % 40).arg(i))));
    }
    const QStringList arguments{
        "--quiet", "--jobs",         "2",   "--out",           "out",          "--format",
        "svg",     "--save-project", "out", "--skip-existing", "--files-from", "-"};
    const Run one = runIn(folder.path(), arguments, list);
    QCOMPARE(one.exitCode, 0);
    const QMap<QString, QByteArray> uninterrupted = filesUnder(folder.filePath("out"));
    QVERIFY(QDir(folder.filePath("out")).removeRecursively());

    QProcess stopped;
    stopped.setWorkingDirectory(folder.path());
    stopped.start(Program, arguments);
    stopped.write(list);
    stopped.closeWriteChannel();
    QVERIFY(stopped.waitForReadyRead(ProcessTimeoutMilliseconds));
    ::kill(static_cast<pid_t>(stopped.processId()), SIGTERM);
    QVERIFY(stopped.waitForFinished(ProcessTimeoutMilliseconds));
    QCOMPARE(stopped.exitCode(), 128 + SIGTERM);
    const QByteArray before = stopped.readAllStandardOutput();
    QVERIFY(before.count('\n') < Copies);
    QVERIFY(one.output.startsWith(before));

    const Run rest = runIn(folder.path(), arguments, list);
    QCOMPARE(rest.exitCode, 0);
    QCOMPARE(rest.output, one.output);
    QCOMPARE(filesUnder(folder.filePath("out")), uninterrupted);
}

// A small PDF as the writer lays one out, its cross-reference table pointing at its objects,
// with the creation date given.
QByteArray smallPdf(const QByteArray& date) {
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    offsets.append(pdf.size());
    pdf += "1 0 obj\n<<\n/CreationDate (" + date + ")\n/Creator (Tessarine)\n>>\nendobj\n";
    offsets.append(pdf.size());
    pdf += "2 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const qsizetype table = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<<\n/Size 3\n/Info 1 0 R\n>>\nstartxref\n" + QByteArray::number(table) +
           "\n%%EOF\n";
    return pdf;
}

void TestChartBatches::pdfDatesFollowSourceDateEpoch_data() {
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QByteArray>("stamped");
    const QByteArray moment = "D:20231114221320Z"; // 1700000000 seconds
    QTest::newRow("written in UTC") << smallPdf("D:20270103120326Z") << smallPdf(moment);
    QTest::newRow("written with the local offset")
        << smallPdf("D:20270103130415+01'00'") << smallPdf(moment);
    QTest::newRow("written west of Greenwich")
        << smallPdf("D:20270103070415-05'00'") << smallPdf(moment);
    QTest::newRow("no date") << QByteArray("<<\n/Creator (Tessarine)\n>>")
                             << QByteArray("<<\n/Creator (Tessarine)\n>>");
    QTest::newRow("no table to move: the date keeps its place")
        << QByteArray("<<\n/CreationDate (D:20270103130415+01'00')\n>>")
        << QByteArray("<<\n/CreationDate (D:20231114221320Z)      \n>>");
}

void TestChartBatches::pdfDatesFollowSourceDateEpoch() {
    QFETCH(QByteArray, pdf);
    QFETCH(QByteArray, stamped);
    chart::StampCreationDate(pdf, 1700000000);
    QCOMPARE(pdf, stamped);
}

// The same pictures and options give the same bytes, run after run and in any time zone,
// with SOURCE_DATE_EPOCH set: charts of each format, mosaics and projects.
void TestChartBatches::theSameRunGivesTheSameBytes() {
    QTemporaryDir folder;
    const QString out = folder.filePath("out");
    QMap<QString, QByteArray> first;
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SOURCE_DATE_EPOCH", "1700000000");
        environment.insert("TZ", zone);
        for (const char* format : {"png", "svg", "pdf"}) {
            const Run run = runIn(folder_.path(),
                                  {"--quiet", "--out", out, "--format", format, "--save-project",
                                   out, "p20.png", "a/icon.png"},
                                  {}, environment);
            QCOMPARE(run.exitCode, 0);
        }
        const Run mosaic =
            runIn(folder_.path(),
                  {"--quiet", "--tiles", "2x1", "--out", out, "--format", "pdf", "p21.png"}, {},
                  environment);
        QCOMPARE(mosaic.exitCode, 0);
        const QMap<QString, QByteArray> files = filesUnder(out);
        QVERIFY(files.size() > 8);
        if (first.isEmpty()) {
            first = files;
            QVERIFY(QFile::exists(QDir(out).filePath(cli::ChartStem("p21.png") + "-tiles.pdf")));
            QFile project(QDir(out).filePath(cli::ChartStem("p20.png") + ".tessarine"));
            QVERIFY(project.open(QIODevice::ReadOnly));
            // A mapping by the closest colour draws nothing at random: its seed is 0.
            const QByteArray bytes = project.readAll();
            QVERIFY(bytes.contains("\"seed\":\"0\""));
            QVERIFY(bytes.contains("\"skip\":\"0\""));
            QVERIFY(QDir(out).removeRecursively());
        } else {
            for (auto it = files.cbegin(); it != files.cend(); ++it) {
                QVERIFY2(first.value(it.key()) == it.value(), qPrintable(it.key()));
            }
            QCOMPARE(files.keys(), first.keys());
        }
    }
}

void TestChartBatches::threadsNeverOutnumberTheCores_data() {
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("pagesAtOnce"); // jobs that may hold a page at once
    QTest::addColumn<int>("jobThreads");
    QTest::addColumn<int>("threadsPerJob");
    QTest::addColumn<bool>("paletteWorkers");
    constexpr int Unbounded = 1 << 20;
    const int workers = palette::WorkerThreads();
    QTest::newRow("one job is one thread") << 1 << 1000 << 16 << Unbounded << 1 << 1 << false;
    QTest::newRow("a job a core") << 16 << 1000 << 16 << Unbounded << 16 << 1 << false;
    QTest::newRow("more jobs than cores") << 48 << 1000 << 16 << Unbounded << 16 << 1 << false;
    QTest::newRow("one picture takes the cores")
        << 16 << 1 << 16 << Unbounded << 1 << 16 << (16 >= workers);
    QTest::newRow("one picture of --jobs 2")
        << 2 << 1 << 16 << Unbounded << 1 << 2 << (2 >= workers);
    QTest::newRow("four pictures") << 16 << 4 << 16 << Unbounded << 4 << 4 << false;
    QTest::newRow("pages for four jobs of sixteen") << 16 << 1000 << 16 << 4 << 16 << 4 << false;
    QTest::newRow("pages, one job") << 1 << 1000 << 16 << 4 << 1 << 1 << false;
    QTest::newRow("one core") << 8 << 1000 << 1 << Unbounded << 1 << 1 << false;
}

// The jobs and, for the jobs that draw pages, their threads within never outnumber the
// cores or --jobs, whichever is less.
void TestChartBatches::threadsNeverOutnumberTheCores() {
    QFETCH(int, jobs);
    QFETCH(int, pictures);
    QFETCH(int, cores);
    QFETCH(int, pagesAtOnce);
    QFETCH(int, jobThreads);
    QFETCH(int, threadsPerJob);
    QFETCH(bool, paletteWorkers);
    const cli::ThreadShares shares =
        cli::ShareThreads(jobs, static_cast<std::size_t>(pictures), cores, pagesAtOnce);
    QCOMPARE(shares.jobThreads, jobThreads);
    QCOMPARE(shares.threadsPerJob, threadsPerJob);
    QCOMPARE(shares.paletteWorkers, paletteWorkers);
    QVERIFY(std::min(shares.jobThreads, pagesAtOnce) * shares.threadsPerJob <=
            std::min(jobs, cores));
}

void TestChartBatches::pageThreadsKeepToTheirLimit() {
    const int unlimited = chart::PageThreads();
    {
        const chart::PageThreadLimit one(1);
        QCOMPARE(chart::PageThreads(), 1);
        {
            const chart::PageThreadLimit three(3);
            QCOMPARE(chart::PageThreads(), std::min(3, unlimited));
        }
        QCOMPARE(chart::PageThreads(), 1);
        // A count asked for in so many words is the caller's own.
        QCOMPARE(chart::PageThreads(5), 5);
    }
    QCOMPARE(chart::PageThreads(), unlimited);
}

// A picture in a format given, written by Qt's own writers.
QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        qFatal("cannot write %s", format);
    }
    return bytes;
}

void TestChartBatches::headersTellWhatDecodesInBands_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // invalid: the header says nothing
    QTest::addColumn<bool>("inBands");
    const QImage picture = patterned(70, 30, 4);
    QByteArray interlaced = encoded(picture, "png");
    interlaced[28] = 1; // the interlace method of the header chunk
    // A camera's segment before the frame (EXIF data with a thumbnail), and a fill byte
    // before the next marker.
    QByteArray withExif = encoded(picture, "jpg");
    const QByteArray exif = QByteArray("\xFF\xE1\xEA\x62", 4) + QByteArray(60000, 'x') + '\xFF';
    withExif.insert(2, exif);
    QTest::newRow("baseline JPEG") << encoded(picture, "jpg") << QSize(70, 30) << true;
    QTest::newRow("baseline JPEG after a large segment") << withExif << QSize(70, 30) << true;
    QTest::newRow("progressive JPEG") << encoded(picture, "jpg", true) << QSize(70, 30) << false;
    QTest::newRow("PNG") << encoded(picture, "png") << QSize(70, 30) << true;
    QTest::newRow("interlaced PNG") << interlaced << QSize(70, 30) << false;
    QTest::newRow("BMP") << encoded(picture, "bmp") << QSize(70, 30) << true;
    QTest::newRow("JPEG cut before its frame")
        << encoded(picture, "jpg").left(30) << QSize() << false;
    QTest::newRow("text") << QByteArray("not a picture\n") << QSize() << false;
}

void TestChartBatches::headersTellWhatDecodesInBands() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, inBands);
    QTemporaryDir folder;
    const QString path = folder.filePath("picture");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const std::optional<cli::PictureHeader> header = cli::ReadPictureHeader(path);
    QCOMPARE(header.has_value(), size.isValid());
    if (header) {
        QCOMPARE(header->size, size);
        QCOMPARE(header->inBands, inBands);
    }
}

// A photograph of 12 megapixels that the fit reads in bands is held against the memory
// budget by a few megabytes, not by its decoded pixels, so that many decode at once.
void TestChartBatches::aPictureReadInBandsIsHeldByItsColumns() {
    QByteArray header = encoded(patterned(4, 4, 1), "png");
    qToBigEndian<quint32>(4000, header.data() + 16);
    qToBigEndian<quint32>(3000, header.data() + 20);
    QTemporaryDir folder;
    const QString path = folder.filePath("large.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header);
    file.close();
    QVERIFY(cli::FitDecodingBytes(path) < std::int64_t{16} << 20);
    QVERIFY(cli::PictureDecodingBytes(path) >= std::int64_t{4000} * 3000 * 4);
}

void TestChartBatches::retriableReasonsAreTold_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("retriable");
    const auto system = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    QTest::newRow("full disk") << u"out/x-p07.png cannot be saved: "_s + system(ENOSPC) << true;
    QTest::newRow("quota") << u"out/x-p07.png cannot be saved: "_s + system(EDQUOT) << true;
    QTest::newRow("I/O error") << u"x.tessarine cannot be saved: "_s + system(EIO) << true;
    QTest::newRow("memory") << u"could not chart x.png: there is not enough memory for it."_s
                            << true;
    QTest::newRow("damaged picture") << u"x.png: damaged"_s << false;
    QTest::newRow("not allowed") << u"out/x-p07.png cannot be saved: "_s + system(EACCES) << false;
    QTest::newRow("taken name") << u"\"out/x-p07.png\" was not written: a file of that name"_s
                                << false;
}

void TestChartBatches::retriableReasonsAreTold() {
    QFETCH(QString, reason);
    QFETCH(bool, retriable);
    QCOMPARE(cli::IsRetriableReason(reason), retriable);
}

QTEST_GUILESS_MAIN(TestChartBatches)
#include "test_chart_batches.moc"
