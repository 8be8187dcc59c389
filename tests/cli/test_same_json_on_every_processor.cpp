// tessarine-chart gives the same bytes whatever the processor: with the C library's AVX2 and
// FMA code switched off, and under qemu as processors without AVX2 (the baseline versions of
// our own vector loops) and with AVX2 but without AVX-512. Other builds' programs, named in
// TESSARINE_COMPARE_CHART_PROGRAMS (separated by colons), are compared the same way.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/cli/ChartProgramRun.h"

using namespace tessarine::testing;

namespace {

constexpr int Side = 32;

// qRgb keeps only the low eight bits of each channel, so a sum just out of range would wrap round.
// At x = 31 the photograph's red can reach 248 + 12 = 260, which would turn into 4 instead of 255.
QRgb clampedRgb(int red, int green, int blue) {
    return qRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

// Smooth areas with noise, flat colours, the blues where CIEDE2000's rotation term is largest,
// every pixel a colour of its own, and a larger picture to fit.
QList<QImage> testPictures() {
    QList<QImage> pictures;
    // The fixed seed repeats the pictures from run to run. Another standard library may draw other
    // numbers from the distributions, which does no harm: the pictures are saved once, and all
    // compared runs read the same files.
    std::mt19937 random(36);
    std::uniform_int_distribution<int> noise(-12, 12);
    std::uniform_int_distribution<int> channel(0, 255);
    QImage photograph(Side, Side, QImage::Format_RGB32);
    QImage icon(Side, Side, QImage::Format_RGB32);
    QImage blues(Side, Side, QImage::Format_RGB32);
    QImage everyPixel(Side, Side, QImage::Format_RGB32);
    QImage waves(60, 45, QImage::Format_RGB32);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            photograph.setPixel(x, y,
                                clampedRgb(x * 8 + noise(random), (x + y) * 4 + noise(random),
                                           x * y / 4 + (y > 16 ? 90 : 0) + noise(random)));
            // This is the squared distance from (16, 16), so the disc has a radius just under 10.
            // Pixel (16, 7) gives 81 and is red, while (16, 6) gives 100, lies below the blue band
            // as well, and is white.
            const int distance = (x - 16) * (x - 16) + (y - 16) * (y - 16);
            icon.setPixel(x, y,
                          distance < 100 ? qRgb(200, 40, 60)
                          : y < 6        ? qRgb(30, 90, 200)
                                         : qRgb(255, 255, 255));
            // Before the noise, the colours run from (0, 12, 255) in the top left corner to (124,
            // 74, 131) in the bottom right one.
            blues.setPixel(x, y,
                           clampedRgb(x * 4 + noise(random), y * 2 + 12 + noise(random),
                                      255 - (x + y) * 2 + noise(random)));
            everyPixel.setPixel(x, y, qRgb(channel(random), channel(random), channel(random)));
        }
    }
    for (int y = 0; y < waves.height(); ++y) {
        for (int x = 0; x < waves.width(); ++x) {
            // The sine is scaled to between 0 and 255. It is computed in the test program before
            // any picture is saved, so switching off processor features for a chart run cannot
            // alter it.
            const auto wave = [x, y](double fx, double fy, double phase) {
                return static_cast<int>(127.5 + 127.5 * std::sin(fx * x + fy * y + phase));
            };
            waves.setPixel(x, y,
                           clampedRgb(wave(0.21, 0.13, 0.0), wave(-0.11, 0.27, 1.0),
                                      wave(0.17, -0.19, 2.0) + noise(random)));
        }
    }
    pictures << photograph << icon << blues << everyPixel << waves << patterned(64, 48, 3);
    return pictures;
}

// The option sets, each one run of the program over all the pictures: every metric, the
// methods with random draws and with diffused error, tidying, and the adjustments.
const QList<QStringList> OptionSets = {
    {"--metric", "rgb"},
    {"--metric", "rgb", "--palette", "all"},
    {"--metric", "ciede2000"},
    {"--metric", "ciede2000", "--method", "floyd-steinberg"},
    {"--metric", "ciede2000", "--method", "bayer8", "--tidy", "3"},
    {"--metric", "oklab", "--method", "speckle", "--seed", "7"},
    {"--metric", "ciede2000", "--method", "atkinson", "--saturation", "0.5", "--gamma", "1.3"},
};

struct Launch {
    QStringList launcher; // the program is run through this, when given
    QString program;
    // Starting from the test's own environment lets a row add one variable while the program still
    // sees all the others.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

// A failed start, a timeout, a crash and a non-zero exit code all give an empty array, with the
// program's error text as a warning. Callers can rely on that, because initTestCase accepts no
// empty reference output.
QByteArray outputOf(const Launch& launch, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(launch.environment);
    // The launcher's first word is the executable and the rest are its own arguments, which must
    // come before the program. With the Nehalem row, qemu-x86_64 is started with -cpu, Nehalem,
    // the program's path and then the program's arguments.
    QStringList all = launch.launcher.mid(1);
    all << launch.program << arguments;
    process.start(launch.launcher.isEmpty() ? launch.program : launch.launcher.first(),
                  launch.launcher.isEmpty() ? arguments : all);
    if (!process.waitForFinished(ProcessTimeoutMilliseconds) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

class TestSameJsonOnEveryProcessor : public QObject {
    Q_OBJECT

private slots:
    // This runs first and records the reference output of an ordinary run for every option set.
    // Each row of sameBytes then repeats those runs in another way and compares the bytes.
    void initTestCase();
    void sameBytes_data();
    void sameBytes();

private:
    QTemporaryDir folder_;
    QStringList pictures_;
    // Entry i belongs to OptionSets[i]; both loops go through the sets in the same order.
    QList<QByteArray> native_;
};

void TestSameJsonOnEveryProcessor::initTestCase() {
    QVERIFY(folder_.isValid());
    int number = 0;
    for (const QImage& picture : testPictures()) {
        const QString path = folder_.filePath(QStringLiteral("picture%1.png").arg(++number));
        QVERIFY(picture.save(path));
        pictures_ << path;
    }
    pictures_ << BuiltInPicture;
    for (const QStringList& options : OptionSets) {
        native_ << outputOf({{}, Program}, QStringList{"--quiet"} + options + pictures_);
        // Each picture accounts for one line of output, so the six saved pictures and the built-in
        // one make seven. A failed run has none and stops the test here, before it could serve as
        // a reference.
        QCOMPARE(native_.last().count('\n'), pictures_.size());
    }
}

void TestSameJsonOnEveryProcessor::sameBytes_data() {
    QTest::addColumn<QStringList>("launcher");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("tunables");
    QTest::addColumn<bool>("emulated");
    // The names Debian 12's C library takes for its processor features.
    QTest::newRow("C library without AVX2 and FMA")
        << QStringList{} << Program << QStringLiteral("glibc.cpu.hwcaps=-AVX2,-FMA") << false;
    QTest::newRow("Nehalem, no AVX2 (qemu)")
        << QStringList{"qemu-x86_64", "-cpu", "Nehalem"} << Program << QString() << true;
    QTest::newRow("Haswell, AVX2 and FMA (qemu)")
        << QStringList{"qemu-x86_64", "-cpu", "Haswell"} << Program << QString() << true;
    // An unset variable reads as empty, and skipping empty parts then adds no rows. A value such
    // as a::b adds two.
    const QString others = qEnvironmentVariable("TESSARINE_COMPARE_CHART_PROGRAMS");
    for (const QString& other : others.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QTest::newRow(qPrintable(other)) << QStringList{} << other << QString() << false;
    }
}

void TestSameJsonOnEveryProcessor::sameBytes() {
    QFETCH(QStringList, launcher);
    QFETCH(QString, program);
    QFETCH(QString, tunables);
    QFETCH(bool, emulated);
    if (emulated) {
        // Only emulated rows have a launcher, so first() is not reached with an empty list.
        // Skipping beforehand matters, because a launcher that cannot start would give empty
        // output and count as a difference.
        if (QStandardPaths::findExecutable(launcher.first()).isEmpty()) {
            QSKIP("qemu-x86_64 (Debian's qemu-user) is not installed");
        }
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's shadow memory does not fit under qemu's user mode");
#endif
    }
    Launch launch{launcher, program};
    // The C library reads this variable while the program starts, so it has to be in the new
    // process's environment from the beginning. Rows without tunables leave the inherited
    // environment as it is.
    if (!tunables.isEmpty()) {
        launch.environment.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
    }
    for (qsizetype i = 0; i < OptionSets.size(); ++i) {
        const QStringList& options = OptionSets[i];
        // The arguments must match those in initTestCase, including the order of the pictures,
        // since the output is compared as a whole.
        const QByteArray output = outputOf(launch, QStringList{"--quiet"} + options + pictures_);
        // A failure names the option set instead of printing two long outputs, and it ends the row
        // at the first set that differs.
        QVERIFY2(output == native_[i], qPrintable(options.join(QLatin1Char(' '))));
    }
}

QTEST_MAIN(TestSameJsonOnEveryProcessor)
#include "test_same_json_on_every_processor.moc"
