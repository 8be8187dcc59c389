// tessarine-chart at its limits, run as a process: threads it cannot have, a signal in the
// middle of a batch, names that are not UTF-8 or hold control characters, a full disk, a
// link where a chart goes, and the spelling of its numbers.

#include <csignal>
#include <optional>

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/BatchRun.h"
#include "tests/support/FixtureFiles.h"

using namespace Qt::StringLiterals;

namespace {

const QString Program = QStringLiteral(TESSARINE_CHART_PROGRAM);
const QString BuiltInPicture = QStringLiteral(TESSARINE_SOURCE_DIR "/resources/builtin.jpg");
constexpr int ProcessTimeoutMilliseconds = 120000;

struct Run {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Run finish(QProcess& process) {
    if (!process.waitForFinished(ProcessTimeoutMilliseconds) ||
        process.exitStatus() != QProcess::NormalExit) {
        qFatal("tessarine-chart did not finish normally: %s", qPrintable(process.errorString()));
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

Run runProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return finish(process);
}

// A shell command line that runs the program with the arguments after it, for arguments
// that are bytes rather than text ("$(printf ...)"); the program is "$0" in it.
Run runInShell(const QString& command) {
    return runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, Program});
}

QList<QByteArray> programErrorLines(const QByteArray& errors) {
    QList<QByteArray> lines;
    for (const QByteArray& line : errors.split('\n')) {
        if (line.startsWith("tessarine-chart:")) {
            lines.append(line);
        }
    }
    return lines;
}

QJsonObject firstObject(const QByteArray& output) {
    return QJsonDocument::fromJson(output.left(output.indexOf('\n'))).object();
}

} // namespace

class TestChartProgramLimits : public QObject {
    Q_OBJECT

private slots:
    void threadsThatCannotStartAreAnError_data();
    void threadsThatCannotStartAreAnError();
    void picturesNeedNoThreadsBeyondTheJobs_data();
    void picturesNeedNoThreadsBeyondTheJobs();
    void aSignalLeavesOnlyWholeLines_data();
    void aSignalLeavesOnlyWholeLines();
    void numbersAreSpelledAlikeForEveryOption_data();
    void numbersAreSpelledAlikeForEveryOption();
    void namesThatAreNotUtf8Load();
    void projectsKeepNamesThatAreNotUtf8();
    void errorLinesEscapeControlCharacters();
    void neverWritesThroughALink();
    void svgChartsOfOddNamesAreValidXml();
    void aFullDiskSaysSo();
    void specialFilesFailWithoutWaiting();
    void aLimitedAddressSpaceNeverEndsInACrash();

private:
    std::optional<Run> runUnderProcessLimit(int limit, QStringList programArguments);

    QTemporaryDir folder_;
};

// The program run with the arguments under a limit of this many processes (threads
// count), or nothing when the limit cannot be set.
std::optional<Run> TestChartProgramLimits::runUnderProcessLimit(int limit,
                                                                QStringList programArguments) {
    QString shell = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (shell.isEmpty()) {
        return std::nullopt;
    }
    // The limit on a user's processes counts threads; root is not held to it, so as root
    // the program runs as nobody. The build and the sources may lie in a folder that only
    // root may enter: the program and the built-in picture are copied into the test's
    // folder, which nobody may enter.
    QString program = Program;
    const bool asNobody = geteuid() == 0;
    if (asNobody) {
        QFile::setPermissions(folder_.path(),
                              QFile::permissions(folder_.path()) | QFileDevice::ExeOther);
        program = folder_.filePath(QStringLiteral("tessarine-chart"));
        const QString picture = folder_.filePath(QStringLiteral("builtin.jpg"));
        if (!QFile::exists(program) &&
            (!QFile::copy(Program, program) || !QFile::copy(BuiltInPicture, picture))) {
            return std::nullopt;
        }
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
        QFile::setPermissions(picture, QFile::permissions(picture) | QFileDevice::ReadOther);
        programArguments.replaceInStrings(BuiltInPicture, picture);
    }
    QString command = QStringLiteral("ulimit -u %1 && exec \"$0\" \"$@\"").arg(limit);
    QStringList arguments = QStringList{QStringLiteral("-c"), command, program} + programArguments;
    if (asNobody) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            return std::nullopt;
        }
        arguments.prepend(shell);
        arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + arguments;
        shell = setpriv;
    }
    // A sanitizer build's leak check needs a thread of its own at the end, which the limit
    // refuses as well; it is left out here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    return runProgram(shell, arguments, environment);
}

void TestChartProgramLimits::threadsThatCannotStartAreAnError_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("jobs");
    // No job's thread starts at all.
    QTest::newRow("none of four") << 1 << u"4"_s;
    // The main thread and one job's thread: the second job's cannot start.
    QTest::newRow("one of two") << 2 << u"2"_s;
}

void TestChartProgramLimits::threadsThatCannotStartAreAnError() {
    QFETCH(int, limit);
    QFETCH(QString, jobs);
    // A folder that nobody may write in would refuse the charts for another reason.
    const QString out = folder_.filePath(u"threads-"_s + QString::number(limit));
    QVERIFY(QDir().mkpath(out));
    QFile::setPermissions(out, QFile::permissions(out) | QFileDevice::WriteOther |
                                   QFileDevice::ExeOther);
    const std::optional<Run> run =
        runUnderProcessLimit(limit, {"--fit", "none", "--jobs", jobs, "--palette", "all", "--out",
                                     out, BuiltInPicture, BuiltInPicture, BuiltInPicture});
    if (!run) {
        QSKIP("no bash and setpriv to set the process limit with");
    }
    QCOMPARE(run->exitCode, 1);
    QVERIFY(run->output.isEmpty());
    // No chart file is left without the line that names it.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
    const QList<QByteArray> lines = programErrorLines(run->errors);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains("could not start"), lines[0].constData());
}

void TestChartProgramLimits::picturesNeedNoThreadsBeyondTheJobs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("progressive");
    // Decoded in bands, each band turned into sRGB: bands of more than 131072 pixels.
    QTest::newRow("wide PNG") << u"wide.png"_s << QSize(9000, 40) << false;
    // Decoded whole by Qt, then turned into sRGB.
    QTest::newRow("progressive JPEG") << u"progressive.jpg"_s << QSize(800, 600) << true;
}

// Qt's conversions of large pictures wait for threads of Qt's own; the program makes them
// without, so that the one thread of --jobs 1 does all the work.
void TestChartProgramLimits::picturesNeedNoThreadsBeyondTheJobs() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, progressive);
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        }
    }
    picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QString path = folder_.filePath(name);
    QImageWriter writer(path);
    writer.setProgressiveScanWrite(progressive);
    QVERIFY(writer.write(picture));
    QVERIFY(QImage(path).colorSpace().isValid());
    // Run as nobody, the program must reach the picture.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);
    // The main thread and the one job's thread; no more.
    const std::optional<Run> run = runUnderProcessLimit(2, {"--jobs", "1", path});
    if (!run) {
        QSKIP("no bash and setpriv to set the process limit with");
    }
    if (run->errors.contains("could not start")) {
        QSKIP("other processes of the user leave no room for the job's thread");
    }
    QVERIFY2(run->exitCode == 0, run->errors.constData());
    QCOMPARE(run->output.count('\n'), 1);
    QVERIFY2(programErrorLines(run->errors).isEmpty(), run->errors.constData());
}

void TestChartProgramLimits::aSignalLeavesOnlyWholeLines_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestChartProgramLimits::aSignalLeavesOnlyWholeLines() {
    QFETCH(int, signal);
    constexpr int PictureCount = 3000;
    QStringList arguments{"--fit", "none", "--jobs", "2", "--palette", "all"};
    for (int i = 0; i < PictureCount; ++i) {
        arguments.append(BuiltInPicture);
    }
    QProcess process;
    process.start(Program, arguments);
    QVERIFY(process.waitForStarted());
    // The first line comes out as soon as it is done, not at the end of the batch.
    QVERIFY(process.waitForReadyRead(ProcessTimeoutMilliseconds));
    ::kill(static_cast<pid_t>(process.processId()), signal);
    const Run run = finish(process);
    QCOMPARE(run.exitCode, 128 + signal);
    QVERIFY(run.output.endsWith('\n'));
    const QList<QByteArray> lines = run.output.trimmed().split('\n');
    QVERIFY(lines.size() < PictureCount);
    for (const QByteArray& line : lines) {
        QJsonParseError error{};
        QJsonDocument::fromJson(line, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }
    QVERIFY(run.errors.contains("stopped after"));
}

void TestChartProgramLimits::numbersAreSpelledAlikeForEveryOption_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digits") << u"3"_s << true;
    QTest::newRow("leading zero") << u"03"_s << true;
    QTest::newRow("plus sign") << u"+3"_s << false;
    QTest::newRow("minus sign") << u"-3"_s << false;
    QTest::newRow("space before") << u" 3"_s << false;
    QTest::newRow("space after") << u"3 "_s << false;
    QTest::newRow("hexadecimal") << u"0x3"_s << false;
    QTest::newRow("decimal point") << u"3.0"_s << false;
    QTest::newRow("exponent") << u"3e0"_s << false;
    QTest::newRow("other script's digit") << QString(QChar(0x0663)) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestChartProgramLimits::numbersAreSpelledAlikeForEveryOption() {
    QFETCH(QString, number);
    QFETCH(bool, accepted);
    for (const QString& option : {u"--palette"_s, u"--jobs"_s, u"--seed"_s}) {
        const Run run = runProgram(Program, {"--fit", "none", option, number, BuiltInPicture});
        QVERIFY2(run.exitCode == (accepted ? 0 : 2), qPrintable(option));
    }
}

void TestChartProgramLimits::namesThatAreNotUtf8Load() {
    // "café.png" in Latin-1: the é is the one byte 0xE9.
    const QString folder = folder_.filePath(u"latin"_s);
    QVERIFY(QDir().mkpath(folder));
    const tessarine::testing::RemovedByBytes removed(folder);
    const QByteArray bytes = QFile::encodeName(folder) + "/caf\xe9.png";
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 10));
    QVERIFY(picture.save(folder + u"/plain.png"_s));
    QVERIFY(::rename(QFile::encodeName(folder + u"/plain.png"_s).constData(), bytes.constData()) ==
            0);
    const Run run = runInShell(
        u"exec \"$0\" --fit none --out \"%1\" \"%1/$(printf 'caf\\351.png')\""_s.arg(folder));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QString::fromUtf8(run.output).isValidUtf16());
    QVERIFY(!run.output.contains("\xe9"));
    const QJsonObject object = firstObject(run.output);
    // The byte comes back as U+DC00 + byte, escaped in the text as \udce9.
    QVERIFY(run.output.contains("caf\\udce9.png"));
    QCOMPARE(object.value("file").toString(), folder + u"/caf"_s + QChar(0xDCE9) + u".png"_s);
    QVERIFY(object.contains("palettes"));
    const QString chartFile =
        object.value("charts").toArray().at(0).toObject().value("chartFile").toString();
    QVERIFY2(QFile::exists(chartFile), qPrintable(chartFile));
}

void TestChartProgramLimits::projectsKeepNamesThatAreNotUtf8() {
    const QString folder = folder_.filePath(u"latin-project"_s);
    QVERIFY(QDir().mkpath(folder));
    const tessarine::testing::RemovedByBytes removed(folder);
    QImage picture(48, 40, QImage::Format_RGB32);
    picture.fill(qRgb(20, 140, 210));
    QVERIFY(picture.save(folder + u"/plain.png"_s));
    const qint64 pictureBytes = QFileInfo(folder + u"/plain.png"_s).size();
    QVERIFY(::rename(QFile::encodeName(folder + u"/plain.png"_s).constData(),
                     (QFile::encodeName(folder) + "/caf\xe9.png").constData()) == 0);
    const QString projects = folder + u"/projects"_s;
    const Run run = runInShell(
        u"exec \"$0\" --quiet --save-project \"%1\" \"%2/$(printf 'caf\\351.png')\""_s.arg(projects,
                                                                                           folder));
    QCOMPARE(run.exitCode, 0);
    const QString project = firstObject(run.output).value("project").toString();
    // The name's own part shows the byte as U+FFFD; the hash of the path keeps it apart.
    const QRegularExpression named(
        QRegularExpression::escape(projects + u"/caf"_s + QChar::ReplacementCharacter) +
        u"-[0-9a-f]{12}\\.tessarine"_s);
    QVERIFY2(named.match(project).hasMatch(), qPrintable(project));

    QFile file(project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(QString::fromUtf8(text).isValidUtf16()); // plain UTF-8, the byte escaped
    const QJsonObject json = QJsonDocument::fromJson(text).object();
    const QJsonObject original = json.value("source").toObject().value("original").toObject();
    // The path's byte 0xE9 as the lone surrogate U+DCE9, the name readable for the charts.
    QCOMPARE(original.value("path").toString(), folder + u"/caf"_s + QChar(0xDCE9) + u".png"_s);
    QCOMPARE(QByteArray::fromBase64(original.value("bytes").toString().toLatin1()).size(),
             pictureBytes);
    QCOMPARE(json.value("mapping").toObject().value("pictureName").toString(),
             u"caf"_s + QChar::ReplacementCharacter + u".png"_s);
    // The project opens again, its original whole.
    const Run opened = runProgram(Program, {"--quiet", project});
    QCOMPARE(opened.exitCode, 0);
    QVERIFY2(!firstObject(opened.output).contains("error"), opened.output.constData());
}

void TestChartProgramLimits::errorLinesEscapeControlCharacters() {
    const Run run = runInShell(u"exec \"$0\" --fit none \"$(printf 'no\\001such\\033.png')\""_s);
    QCOMPARE(run.exitCode, 1);
    const QList<QByteArray> lines = programErrorLines(run.errors);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains("no\\x01such\\x1b.png"), lines[0].constData());
    QVERIFY(!run.errors.contains('\x01') && !run.errors.contains('\x1b'));
}

void TestChartProgramLimits::neverWritesThroughALink() {
    const QString out = folder_.filePath(u"linked"_s);
    QVERIFY(QDir().mkpath(out));
    const QString target = folder_.filePath(u"not-a-chart.txt"_s);
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString chart = out + u"/"_s + tessarine::cli::ChartStem(BuiltInPicture) + u"-p03.png"_s;
    QVERIFY(QFile::link(target, chart));
    const Run run =
        runProgram(Program, {"--fit", "none", "--palette", "3", "--out", out, BuiltInPicture});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.errors.contains("symbolic link"));
    QVERIFY(QFileInfo(chart).isSymLink());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    QVERIFY(
        !firstObject(run.output).value("charts").toArray().at(0).toObject().contains("chartFile"));
}

void TestChartProgramLimits::svgChartsOfOddNamesAreValidXml() {
    const QString out = folder_.filePath(u"svg"_s);
    const Run run = runInShell(
        u"cp \"%1\" \"%2/$(printf 'odd\\001\\037\\357\\277\\276<&name.jpg')\" && exec \"$0\" "
        "--fit none --format svg --out \"%3\" \"%2\"/odd*"_s.arg(BuiltInPicture, folder_.path(),
                                                                 out));
    QCOMPARE(run.exitCode, 0);
    const QStringList charts = QDir(out).entryList({u"*.svg"_s});
    QCOMPARE(charts.size(), 1);
    QFile svg(QDir(out).filePath(charts[0]));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QVERIFY(text.contains("odd&lt;&amp;name.jpg"));
}

void TestChartProgramLimits::aFullDiskSaysSo() {
    const QString mountPoint = folder_.filePath(u"full"_s);
    QVERIFY(QDir().mkpath(mountPoint));
    if (geteuid() != 0 || QProcess::execute(u"mount"_s, {"-t", "tmpfs", "-o", "size=64k", "tmpfs",
                                                         mountPoint}) != 0) {
        QSKIP("no small file system can be mounted here");
    }
    for (const QString& format : {u"png"_s, u"svg"_s}) {
        const Run run = runProgram(
            Program, {"--fit", "none", "--format", format, "--out", mountPoint, BuiltInPicture});
        // A full disk may pass in a later run: the status says so, apart from a bad picture.
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.errors.contains("No space left on device"), run.errors.constData());
        QVERIFY(QDir(mountPoint).entryList(QDir::Files).isEmpty());
    }
    QProcess::execute(u"umount"_s, {mountPoint});
}

void TestChartProgramLimits::specialFilesFailWithoutWaiting() {
    QTemporaryDir folder;
    const QStringList fifos{folder.filePath(u"x.png"_s), folder.filePath(u"x.tessarine"_s)};
    for (const QString& fifo : fifos) {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    }
    const QStringList pictures{fifos[0], fifos[1], u"/dev/zero"_s, BuiltInPicture};
    QProcess process;
    process.start(Program, QStringList{"--fit", "none", "--quiet"} + pictures);
    QVERIFY(process.waitForStarted());
    // Well past what four small pictures take; a program that waits on a FIFO is let go by
    // a writer opening it, so that the test ends either way.
    constexpr int GuardMilliseconds = 60000;
    if (!process.waitForFinished(GuardMilliseconds)) {
        for (const QString& fifo : fifos) {
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        }
        process.kill();
        process.waitForFinished();
        QFAIL("tessarine-chart waited on a FIFO");
    }
    QCOMPARE(process.exitCode(), 1);
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), pictures.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonObject object = QJsonDocument::fromJson(lines[i]).object();
        QCOMPARE(object.value("file").toString(), pictures[i]);
        const QString error = object.value("error").toString();
        if (i + 1 < lines.size()) {
            QVERIFY2(error.contains(u"not a regular file"_s), qPrintable(error));
        } else {
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }
}

void TestChartProgramLimits::aLimitedAddressSpaceNeverEndsInACrash() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("a sanitizer build reserves more address space than any of these limits");
#else
    QImage photo(6000, 4000, QImage::Format_RGB888);
    photo.fill(qRgb(90, 150, 60));
    const QString picture = folder_.filePath(u"photo-24mp.jpg"_s);
    QVERIFY(photo.save(picture, "JPEG"));
    photo = QImage();
    // Limits around what a run of sixteen 300 dpi pages needs, where the libraries that draw
    // them once ran out of room halfway, in kilobytes as ulimit -v takes them.
    for (const int limit : {170000, 180000, 185000, 190000, 195000, 200000, 210000, 250000}) {
        const QString out = folder_.filePath(u"limited-%1"_s.arg(limit));
        const Run run = runProgram(u"/bin/sh"_s,
                                   {u"-c"_s, u"ulimit -v %1 && exec \"$0\" \"$@\""_s.arg(limit),
                                    Program, "--quiet", "--palette", "all", "--out", out, picture});
        // A picture fails with its reason, or memory runs out where none can: status 3.
        QVERIFY2(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 3,
                 qPrintable(u"ulimit -v %1: status %2"_s.arg(limit).arg(run.exitCode)));
        // Every chart file written is named in the output.
        for (const QString& chart : QDir(out).entryList(QDir::Files)) {
            QVERIFY2(run.output.contains(QFile::encodeName(QDir(out).filePath(chart))),
                     qPrintable(chart));
        }
    }
#endif
}

QTEST_MAIN(TestChartProgramLimits)
#include "test_chart_program_limits.moc"
