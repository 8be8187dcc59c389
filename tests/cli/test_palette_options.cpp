// tessarine-chart's palette options, run as a process: --write-palettes writes the table in
// use, --palettes maps onto the table of a file, and a file that cannot be read stops the
// run with status 2 and a line naming the file, the line and what is wrong.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <span>

#include "palette/Color.h"
#include "palette/Mappings.h"
#include "palette/PaletteFiles.h"
#include "palette/PaletteTable.h"
#include "palette/Recommendation.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/SmallDisk.h"

using namespace tessarine;
using tessarine::testing::saved;
using tessarine::testing::written;

namespace {

const QString Program = QStringLiteral(TESSARINE_CHART_PROGRAM);
const QString Samples = QStringLiteral(TESSARINE_SOURCE_DIR "/tests/data/palettes");
// This is the limit for one run, not for the whole test program. It replaces the 30 seconds that
// waitForFinished allows by default.
constexpr int ProcessTimeoutMilliseconds = 120000;
// The refusal rows below spell this product out as 240 in their expected messages, and 242 is the
// line after a header and a full table. Changing either constant means changing those texts too.
constexpr int TableColors = palette::PaletteCount * palette::ColorsPerPalette;

struct Run {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// The arguments go to the program as a list, without a shell, so spaces in a path need no quoting.
// An exit code other than 0 is returned like any other, because the refusal tests expect 2. The
// two streams are read separately so that a test can ask for silence on one and a message on the
// other.
Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(Program, arguments);
    // waitForFinished is false when the program could not be started or ran out of time. A crash
    // still counts as finished and shows only in exitStatus. Both end the whole test program
    // through qFatal, since QVERIFY returns without a value and cannot be used in a function that
    // returns a Run.
    if (!process.waitForFinished(ProcessTimeoutMilliseconds) ||
        process.exitStatus() != QProcess::NormalExit) {
        qFatal("tessarine-chart did not finish normally: %s", qPrintable(process.errorString()));
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// A file that cannot be opened gives the same empty array as an empty file. Tests that compare two
// files therefore first make sure that the expected one is not empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A table unlike the built-in one, with twins: palette p colour k is a colour of its own
// except that colours 3 and 12 of every palette are the same.
palette::PaletteTable importedTable() {
    palette::PaletteTable table;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            // Colour 12 borrows the formula's input from colour 3. In palette 1 both become red 3
            // * 17 + 3 = 54, green 16 + 15 = 31 and blue 255 - 48 = 207. Blue falls by 16 with
            // each step of twin, so no other two colours of a palette can coincide.
            const int twin = k == 12 ? 3 : k;
            table(p, k) = palette::RGBPack(static_cast<std::int16_t>((twin * 17 + p * 3) % 256),
                                           static_cast<std::int16_t>((p * 16 + twin * 5) % 256),
                                           static_cast<std::int16_t>((255 - twin * 16) % 256));
        }
    }
    return table;
}

QByteArray fileOf(const palette::PaletteTable& table, palette::PaletteFileFormat format) {
    const std::string bytes = palette::WritePaletteTable(table, format);
    // The length is passed explicitly because the swatch exchange format is binary and may hold
    // zero bytes, at which a plain C string would end. QByteArray copies the bytes, so the result
    // outlives the local string.
    return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

// A 32 x 32 picture in which every pixel differs from its neighbours; with --fit none the
// program maps exactly these pixels.
QImage patterned() {
    QImage image(palette::PictureSide, palette::PictureSide, QImage::Format_RGB32);
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            // Red moves by 37 along a row and green by 23 down a column, both modulo 256, which is
            // what keeps neighbours apart. Pixel (0, 0) is (0, 9, 40) and pixel (31, 31) is (123,
            // 210, 233).
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 23 + 9) % 256, (x * y + 40) % 256));
        }
    }
    return image;
}

palette::SourcePixels pixelsOf(const QImage& image) {
    palette::SourcePixels pixels{};
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The pixels lie row by row, so x = 5, y = 2 goes to index 2 * 32 + 5 = 69. Swapping x
            // and y would transpose the expected picture and make the chart comparison fail.
            pixels[static_cast<std::size_t>(y * palette::PictureSide + x)] = palette::RGBPack(
                static_cast<std::int16_t>(qRed(pixel)), static_cast<std::int16_t>(qGreen(pixel)),
                static_cast<std::int16_t>(qBlue(pixel)));
        }
    }
    return pixels;
}

} // namespace

// The test tables store these enums as Qt meta-types, in addColumn and again in QFETCH. The macro
// has to stand at global scope, hence after the unnamed namespace has closed, and before the first
// use of the types.
Q_DECLARE_METATYPE(palette::PaletteFileFormat)
Q_DECLARE_METATYPE(palette::Method)

class TestPaletteOptions : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots and runs none of them if it fails. It then
    // calls each slot once for every row that the slot of the same name with _data has added, so
    // the two names must stay in step.
    void initTestCase();
    void writesTheBuiltInTableInEveryFormat_data();
    void writesTheBuiltInTableInEveryFormat();
    void readsOneFormatAndWritesAnother_data();
    void readsOneFormatAndWritesAnother();
    void chartsFollowAnImportedTable_data();
    void chartsFollowAnImportedTable();
    void refusalsStopTheRunWithStatusTwo_data();
    void refusalsStopTheRunWithStatusTwo();
    void aFullDiskKeepsTheOldPaletteFile_data();
    void aFullDiskKeepsTheOldPaletteFile();
    void helpNamesTheOptions();

private:
    // Rows share this folder and keep apart by file name. The tests that check what a run leaves
    // behind make a folder of their own instead.
    QTemporaryDir folder_;
    QString picture_;
};

void TestPaletteOptions::initTestCase() {
    QVERIFY(folder_.isValid());
    // Checking here gives one plain failure when the program has not been built, rather than an
    // abort in the first runProgram.
    QVERIFY(QFile::exists(Program));
    // PNG is lossless, so the program reads the very pixels that chartsFollowAnImportedTable later
    // takes from patterned() for its own mapping.
    picture_ = saved(folder_, "pattern.png", patterned());
}

void TestPaletteOptions::writesTheBuiltInTableInEveryFormat_data() {
    QTest::addColumn<QString>("suffix");
    // The suffix does three jobs: it names the row, it tells the program which format to write,
    // and it picks the sample, as in builtin.ase.
    for (const char* suffix : {".gpl", ".hex", ".pal", ".ase", ".json"}) {
        QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }
}

// Without pictures the program only writes the file, byte for byte the sample.
void TestPaletteOptions::writesTheBuiltInTableInEveryFormat() {
    QFETCH(QString, suffix);
    const QString path = folder_.filePath("builtin" + suffix);
    const Run run = runProgram({"--write-palettes", path});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.output.isEmpty());
    const QByteArray sample = contents(Samples + "/builtin" + suffix);
    // Without this check, a missing sample and a missing output would both read as empty and
    // compare equal.
    QVERIFY(!sample.isEmpty());
    QCOMPARE(contents(path), sample);
}

void TestPaletteOptions::readsOneFormatAndWritesAnother_data() {
    using Format = palette::PaletteFileFormat;
    QTest::addColumn<Format>("from");
    QTest::addColumn<Format>("to");
    // The five rows use each format once as input and once as output. No row reads what another
    // has written: each starts again from importedTable(), so a failure points at one pair of
    // formats. It also means that no output name comes up twice, and a file left by an earlier row
    // cannot pass for a new one.
    QTest::newRow("json to ase") << Format::Json << Format::SwatchExchange;
    QTest::newRow("ase to gpl") << Format::SwatchExchange << Format::Gimp;
    QTest::newRow("gpl to pal") << Format::Gimp << Format::Jasc;
    QTest::newRow("pal to hex") << Format::Jasc << Format::Hex;
    QTest::newRow("hex to json") << Format::Hex << Format::Json;
}

void TestPaletteOptions::readsOneFormatAndWritesAnother() {
    QFETCH(palette::PaletteFileFormat, from);
    QFETCH(palette::PaletteFileFormat, to);
    const palette::PaletteTable table = importedTable();
    const QString input =
        written(folder_, "in" + QString::fromStdString(palette::PaletteFileSuffix(from)),
                fileOf(table, from));
    const QString output =
        folder_.filePath("out" + QString::fromStdString(palette::PaletteFileSuffix(to)));
    const Run run = runProgram({"--palettes", input, "--write-palettes", output});
    QCOMPARE(run.exitCode, 0);
    // The expected bytes come from the library's writer applied to the original table, so a colour
    // lost or moved while reading the input shows up here as well.
    QCOMPARE(contents(output), fileOf(table, to));
}

void TestPaletteOptions::chartsFollowAnImportedTable_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<palette::Method>("coreMethod");
    // The first value is the word given to --method and the second is the enum handed to
    // MapPicture. They must name the same method, or the two sides compute different charts.
    QTest::newRow("closest") << "closest" << palette::Method::Closest;
    QTest::newRow("speckle") << "speckle" << palette::Method::Speckle;
    QTest::newRow("floyd-steinberg") << "floyd-steinberg" << palette::Method::FloydSteinberg;
}

// The JSON over an imported table is the core's mapping over that table: every chart's
// numbers, every error total and the sentence.
void TestPaletteOptions::chartsFollowAnImportedTable() {
    QFETCH(QString, method);
    QFETCH(palette::Method, coreMethod);
    constexpr std::uint64_t Seed = 31;
    const palette::PaletteTable table = importedTable();
    const QString file =
        written(folder_, "imported.gpl", fileOf(table, palette::PaletteFileFormat::Gimp));
    const Run run = runProgram({"--palettes", file, "--fit", "none", "--palette", "all", "--method",
                                method, "--seed", QString::number(Seed), picture_});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject object = QJsonDocument::fromJson(run.output).object();

    // The run above is given the method and the seed but neither a metric nor a strength, so Rgb
    // and 1.0 here have to agree with what the program uses by default. The shared seed lets a
    // method with random draws be compared number by number.
    const palette::MappingResult expected = palette::MapPicture(
        table, pixelsOf(patterned()),
        {.method = coreMethod, .metric = palette::Metric::Rgb, .strength = 1.0, .seed = Seed});
    const palette::PalettePair best = palette::BestPalettes(expected.PaletteError);
    QCOMPARE(object.value("sentence").toString(),
             QStringLiteral("I think the most accurate palette would be %1 or %2.")
                 .arg(best.best)
                 .arg(best.second));
    const QJsonArray palettes = object.value("palettes").toArray();
    const QJsonArray charts = object.value("charts").toArray();
    // The count is checked before the loop indexes the array. Palettes, rows and columns count
    // from 1 in the core but from 0 in JSON, so palette 1, row 1, column 1 is charts[0], rows[0],
    // cells[0].
    QCOMPARE(charts.size(), palette::PaletteCount);
    bool twinSeen = false;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        QCOMPARE(palettes[p - 1].toObject().value("errorTotal").toDouble(),
                 expected.PaletteError(p));
        const QJsonArray rows = charts[p - 1].toObject().value("rows").toArray();
        for (int row = 1; row <= palette::PictureSide; ++row) {
            const QJsonArray cells = rows[row - 1].toArray();
            for (int column = 1; column <= palette::PictureSide; ++column) {
                const int number = cells[column - 1].toInt();
                QCOMPARE(number, int{expected.ColorChoice(p, column, row)});
                twinSeen = twinSeen || number == 3;
                // The nearest-colour mapping never takes the higher twin.
                if (coreMethod == palette::Method::Closest) {
                    QVERIFY(number != 12);
                }
            }
        }
    }
    // If colour 3 were never chosen, the check against 12 would prove nothing about how the twins
    // are told apart.
    QVERIFY(twinSeen);
}

void TestPaletteOptions::refusalsStopTheRunWithStatusTwo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("placeAndReason");
    QByteArray gimp = "GIMP Palette\n";
    for (int i = 0; i < TableColors; ++i) {
        gimp += "1 2 3\n";
    }
    QByteArray outOfRange = gimp;
    // Line 9 is the eighth colour line, after the 13 bytes of the first line.
    outOfRange.replace(13 + 6 * 7, 5, "1 2 256");
    QTest::newRow("one palette") << "one.hex" << QByteArray("010203\n").repeated(15)
                                 << ", line 15: 15 colours; a palette table has 240.";
    QTest::newRow("too many") << "many.gpl" << gimp + "4 5 6\n"
                              << ", line 242: more than 240 colours";
    QTest::newRow("out of range") << "range.gpl" << outOfRange << ", line 9: 256 is out of range";
    QTest::newRow("malformed") << "bad.pal" << QByteArray("JASC-PAL\n0100\n240\n1 2 x\n")
                               << ", line 4: expected three whole numbers";
    QTest::newRow("binary") << "picture.json" << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)
                            << ", line 2: binary data";
    QTest::newRow("not a swatch file")
        << "text.ase" << QByteArray("GIMP Palette\n") << ": not an Adobe swatch exchange file";
    // Empty bytes mean that the test creates no file under this name, except for huge.hex, which
    // it makes itself.
    QTest::newRow("missing") << "missing.gpl" << QByteArray() << ": there is no such file.";
    QTest::newRow("unknown ending")
        << "palettes.txt" << QByteArray("010203\n") << ": not a palette file Tessarine reads";
    QTest::newRow("2 GB") << "huge.hex" << QByteArray()
                          << ": too large for a palette file (2147483648 bytes";
}

// Nothing is done: no JSON, no chart folder, no palette file written.
void TestPaletteOptions::refusalsStopTheRunWithStatusTwo() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, placeAndReason);
    // A new folder for each row ensures that charts and out.gpl can exist at the end only if this
    // very run made them.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath(name);
    if (!bytes.isEmpty()) {
        written(folder, name, bytes);
    } else if (name == QLatin1String("huge.hex")) {
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // The shift gives 2147483648 bytes, the number in the expected message, and needs the
        // 64-bit type because it is one more than a 32-bit int can hold. Resizing writes no data
        // itself, so a file system with sparse files stores next to nothing.
        QVERIFY(huge.resize(qint64{2} << 30));
    }
    const QString charts = folder.filePath("charts");
    const QString out = folder.filePath("out.gpl");
    const Run run = runProgram(
        {"--palettes", path, "--out", charts, "--write-palettes", out, "--quiet", picture_});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.output.isEmpty());
    // The file as it was given, then its place and the reason.
    const QString expected =
        QStringLiteral("tessarine-chart: ") + QDir::toNativeSeparators(path) + placeAndReason;
    // The test looks for a part of the error text, because several rows give only the beginning of
    // the reason.
    QVERIFY2(QString::fromLocal8Bit(run.errors).contains(expected), run.errors.constData());
    QVERIFY(!QFile::exists(charts));
    QVERIFY(!QFile::exists(out));
}

void TestPaletteOptions::helpNamesTheOptions() {
    const Run help = runProgram({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.output.contains("--palettes <FILE>"));
    QVERIFY(help.output.contains("--write-palettes <FILE>"));
    // The ending .aco is none of the five that the writing test covers, so the name itself is
    // refused.
    const Run bad = runProgram({"--write-palettes", folder_.filePath("table.aco")});
    QCOMPARE(bad.exitCode, 2);
    QVERIFY(bad.errors.contains("--write-palettes takes a file name ending in .gpl"));
}

void TestPaletteOptions::aFullDiskKeepsTheOldPaletteFile_data() {
    QTest::addColumn<QString>("name");
    // Every palette file is smaller than a buffered writer's buffer, so only its last flush
    // meets the full disk.
    for (const char* name : {"mine.ase", "mine.gpl", "mine.json"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void TestPaletteOptions::aFullDiskKeepsTheOldPaletteFile() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString diskFolder = folder.filePath("disk");
    QVERIFY(QDir().mkpath(diskFolder));
    // The folder has to exist before the disk object is given its path. Being declared after
    // folder, disk is destroyed first, and the temporary folder is removed only after that.
    const testing::SmallDisk disk(QFile::encodeName(diskFolder).toStdString());
    if (!disk.Mounted()) {
        QSKIP("no small file system can be mounted here");
    }
    const QString path = QDir(diskFolder).filePath(name);
    QCOMPARE(runProgram({"--write-palettes", path}).exitCode, 0);
    // The old bytes must be read after the first run and before the disk is filled, since they are
    // what the failed second run is measured against.
    const QByteArray old = contents(path);
    QVERIFY(!old.isEmpty());
    disk.Fill();
    const Run run = runProgram({"--palettes", Samples + "/builtin.gpl", "--write-palettes", path});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.contains("No space left on device"), run.errors.constData());
    QCOMPARE(contents(path), old);
    // Hidden files are listed too, so a temporary file left by the failed write would be noticed
    // even if its name began with a dot. The list is sorted by name, which puts filler before
    // mine.
    QCOMPARE(QDir(diskFolder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("filler"), name}));
}

QTEST_MAIN(TestPaletteOptions)
#include "test_palette_options.moc"
