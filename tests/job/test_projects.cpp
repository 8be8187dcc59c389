// The project file and its keepers: every field of the job survives a round trip, bad files
// are refused with a message and leave the job as it was, and the autosave is there after a
// kill and gone after a clean end.

#include <chrono>
#include <future>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "job/JobCommands.h"
#include "job/qt/Autosave.h"
#include "job/qt/MosaicJson.h"
#include "job/qt/ProjectFile.h"
#include "job/qt/ProjectSession.h"
#include "picture/qt/SourcePicture.h"
#include "tests/job/SampleJob.h"
#include "tests/picture/PictureFixtures.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/SmallDisk.h"

using namespace tessarine;

namespace {

// Encodes the picture in memory. Tests write these bytes to a file and compare them with those of
// a later call, so the size, colour and format must not vary from call to call.
QByteArray pngBytes() {
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

job::Project sampleProject() {
    job::Project project;
    project.job = test::SampleJobState();
    project.originalBytes = pngBytes();
    // Reading checks the digest against the bytes, so it has to be worked out from them, as 64
    // lowercase hex digits.
    project.originalSha256 = QString::fromLatin1(
        QCryptographicHash::hash(project.originalBytes, QCryptographicHash::Sha256).toHex());
    return project;
}

// What is kept of a mapping, field by field (MappingRecord has no comparison of its own).
void compareMappings(const job::MappingRecord& read, const job::MappingRecord& written) {
    // A failed QCOMPARE returns from this helper alone: the later fields go unchecked and the
    // calling test runs on, though it still counts as failed.
    QCOMPARE(read.request.method, written.request.method);
    QCOMPARE(read.request.metric, written.request.metric);
    QCOMPARE(read.request.strength, written.request.strength);
    QCOMPARE(read.request.seed, written.request.seed);
    QCOMPARE(read.request.skip, written.request.skip);
    QCOMPARE(read.name, written.name);
    QCOMPARE(read.pictureName, written.pictureName);
    QVERIFY(read.source == written.source);
    QVERIFY(read.result.ColorChoice == written.result.ColorChoice);
    QVERIFY(read.result.PaletteError == written.result.PaletteError);
}

// QJsonObject sorts its keys, so a file made from this object no longer begins with its format as
// the output of ProjectBytes does. Tests that read such a file rely on the reader taking the keys
// in another order.
QJsonObject sampleJson() {
    return QJsonDocument::fromJson(job::ProjectBytes(sampleProject())).object();
}

// One step into a JSON value: a key of an object or an index of an array.
using JsonStep = std::variant<const char*, int>;

// The value with what lies at the path replaced by `by`.
QJsonValue replacedAt(const QJsonValue& value, std::span<const JsonStep> path,
                      const QJsonValue& by) {
    // The recursion ends here: the whole path is used up, and `by` takes the place of what was
    // found.
    if (path.empty()) {
        return by;
    }
    if (const auto* key = std::get_if<const char*>(&path.front())) {
        QJsonObject object = value.toObject();
        // toObject gives a copy, so the changed copy must be handed back and stored one level up.
        // For {"charts", 2, 17} the new entry goes into row 2, that row into the array of charts,
        // and this array into the object. A key that is not there yet is added.
        object.insert(*key, replacedAt(object.value(*key), path.subspan(1), by));
        return object;
    }
    const int index = std::get<int>(path.front());
    QJsonArray array = value.toArray();
    // The index must exist already: unlike a key, an entry is not added by naming it.
    array[index] = replacedAt(array.at(index), path.subspan(1), by);
    return array;
}

// Starts the program that autosaves a job and prints its file's path, with `state` as its
// XDG_STATE_HOME.
void startAutosaveChild(QProcess& child, const QTemporaryDir& state) {
    // Starts from this process's environment so that the child still finds its libraries and
    // paths; the state folder alone is changed, which keeps the child's autosave out of the user's
    // own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_STATE_HOME", state.path());
    child.setProcessEnvironment(environment);
    // QStringLiteral takes only a string literal, so AUTOSAVE_CHILD must be a macro that gives a
    // quoted path. start does not wait for the child to run; the callers wait for its output.
    child.start(QStringLiteral(AUTOSAVE_CHILD), {});
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data runs first and fills
// the rows for its namesake, which is then called once per row, so the two names must change
// together.
class ProjectsTest : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsEveryField() {
        const job::Project written = sampleProject();
        // The bytes are kept to check their very beginning, which a parsed object would not show.
        const QByteArray bytes = job::ProjectBytes(written);
        // What the desktop's magic looks for.
        QVERIFY(bytes.startsWith(R"({"format":"tessarine-project","version":1,)"));
        const job::ProjectReading reading = job::ReadProject(bytes);
        QVERIFY2(reading.project.has_value(), qPrintable(reading.problem));
        const job::JobState& read = reading.project->job;
        QVERIFY(read.source == written.job.source);
        // Palettes and colours are counted from 1 here, though the file's arrays count from 0.
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
                QCOMPARE(read.palettes(p, k), written.job.palettes(p, k));
            }
        }
        QVERIFY(read.settings == written.job.settings);
        // Must stand before the comparison, which dereferences the mapping.
        QVERIFY(read.mapping.has_value());
        compareMappings(*read.mapping, *written.job.mapping);
        QVERIFY(read.charts == written.job.charts);
        QVERIFY(read.done == written.job.done);
        QCOMPARE(read.lastCharted, written.job.lastCharted);
        QCOMPARE(reading.project->originalBytes, written.originalBytes);
        QCOMPARE(reading.project->originalSha256, written.originalSha256);
        // The sample has no mosaic, and none may appear from reading.
        QVERIFY(!read.mosaic.has_value());
    }

    // Only a speckled mapping's file holds its seed, other mappings' hold 0; files of other
    // mappings read without one, and old files that give one still read.
    void theSeedIsKeptOnlyForRandomDraws_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<QJsonValue>("seed"); // what the file holds; null: no key
        QTest::addColumn<bool>("read");
        QTest::addColumn<quint64>("seedRead");
        const auto closest = static_cast<int>(palette::Method::Closest);
        const auto bayer = static_cast<int>(palette::Method::Bayer8);
        const auto speckle = static_cast<int>(palette::Method::Speckle);
        QTest::newRow("closest without a seed") << closest << QJsonValue() << true << quint64{0};
        QTest::newRow("bayer without a seed") << bayer << QJsonValue() << true << quint64{0};
        // A seed that is present is taken even where the method has no use for it: "123" comes
        // back as 123.
        QTest::newRow("closest of an old file")
            << closest << QJsonValue("123") << true << quint64{123};
        // A speckled mapping cannot be repeated without its seed, so a missing one is refused and
        // not read as 0.
        QTest::newRow("speckle without a seed") << speckle << QJsonValue() << false << quint64{0};
        QTest::newRow("speckle with its seed")
            << speckle << QJsonValue("99") << true << quint64{99};
    }

    void theSeedIsKeptOnlyForRandomDraws() {
        QFETCH(int, method);
        QFETCH(QJsonValue, seed);
        QFETCH(bool, read);
        QFETCH(quint64, seedRead);
        job::Project project = sampleProject();
        project.job.mapping->request.method = static_cast<palette::Method>(method);
        // Set for each method alike, so that the saved text tells whether the writer put 0 in its
        // place.
        project.job.mapping->request.seed = 4242;
        const QJsonObject saved = QJsonDocument::fromJson(job::ProjectBytes(project)).object();
        const QJsonObject savedRequest =
            saved.value("mapping").toObject().value("request").toObject();
        const bool speckled = project.job.mapping->request.method == palette::Method::Speckle;
        // The seed is a text in the file: a JSON number read as a double is exact only up to 2^53,
        // too little for 64 bits.
        QCOMPARE(savedRequest.value("seed").toString(),
                 speckled ? QStringLiteral("4242") : QStringLiteral("0"));

        QJsonObject request = savedRequest;
        // Seed and skip leave together and come back together, so a row without a seed lacks both;
        // the speckle row must then name the seed as the missing one.
        request.remove("seed");
        request.remove("skip");
        if (!seed.isNull()) {
            request.insert("seed", seed);
            request.insert("skip", "0");
        }
        const JsonStep path[] = {"mapping", "request"};
        const QJsonObject file = replacedAt(saved, path, request).toObject();
        const job::ProjectReading reading =
            job::ReadProject(QJsonDocument(file).toJson(QJsonDocument::Compact));
        QCOMPARE(reading.project.has_value(), read);
        if (read) {
            QCOMPARE(quint64{reading.project->job.mapping->request.seed}, seedRead);
        } else {
            QVERIFY2(reading.problem.contains("\"mapping.request.seed\" is missing"),
                     qPrintable(reading.problem));
        }
    }

    void aMosaicRoundTripsWithTheJob() {
        job::Project written = sampleProject();
        job::MosaicRecord mosaic;
        mosaic.size = {.columns = 3, .rows = 2};
        mosaic.rule = chart::TilePaletteRule::Same;
        mosaic.request = {
            .method = palette::Method::Speckle, .metric = palette::Metric::Oklab, .seed = 99};
        mosaic.areaWidth = 300;
        mosaic.areaHeight = 200;
        mosaic.originalPath = "/pictures/wide.jpg";
        // Each tile is 32 pixels square, so 3 x 2 tiles need 96 x 64 = 6144 pixels.
        mosaic.picture.assign(static_cast<std::size_t>(96 * 64), 0x336699);
        written.job.mosaic = mosaic;
        const job::ProjectReading reading = job::ReadProject(job::ProjectBytes(written));
        QVERIFY2(reading.project.has_value(), qPrintable(reading.problem));
        QVERIFY(reading.project->job.mosaic.has_value());
        QVERIFY(*reading.project->job.mosaic == mosaic);

        // A damaged mosaic refuses the project, saying where.
        QJsonObject json = QJsonDocument::fromJson(job::ProjectBytes(written)).object();
        QJsonObject broken = json.value("mosaic").toObject();
        // Nine columns would need a picture 288 pixels wide, while the one stored is still 96
        // wide, so size and picture no longer agree.
        broken.insert("columns", 9);
        json.insert("mosaic", broken);
        const job::ProjectReading refused =
            job::ReadProject(QJsonDocument(json).toJson(QJsonDocument::Compact));
        QVERIFY(!refused.project.has_value());
        QVERIFY(!refused.problem.isEmpty());
    }

    void settingsTextsAsLongAsABoxHoldsRoundTrip() {
        job::Project written = sampleProject();
        // 4097 characters and more were once saved and then refused.
        written.job.settings.cellSide = std::string(32767, '7');
        // A second setting, well past 4096 characters though below the bound, shows that cellSide
        // is not the only one allowed such a length. cellSide itself sits exactly at the bound of
        // 32767.
        written.job.settings.blue = std::string(5000, 'b');
        const job::ProjectReading reading = job::ReadProject(job::ProjectBytes(written));
        QVERIFY2(reading.project.has_value(), qPrintable(reading.problem));
        QVERIFY(reading.project->job.settings == written.job.settings);
    }

    void pathsThatAreNotUtf8RoundTripByteForByte() {
        job::Project written = sampleProject();
        // "café" in Latin-1, and a byte that starts no UTF-8 sequence at all.
        written.job.source.originalPath = "/pictures/caf\xe9 \xff.png";
        job::MosaicRecord mosaic;
        mosaic.size = {.columns = 1, .rows = 1};
        // The same path in the mosaic too, since the file holds the two paths in separate places.
        mosaic.originalPath = written.job.source.originalPath;
        mosaic.picture.assign(static_cast<std::size_t>(32 * 32), 0x102030);
        written.job.mosaic = mosaic;
        const QByteArray bytes = job::ProjectBytes(written);
        QVERIFY(QString::fromUtf8(bytes).isValidUtf16());
        // A byte that is not UTF-8 is written as the escape of 0xDC00 plus the byte, so 0xe9
        // becomes dce9 and 0xff becomes dcff; reading takes the offset off again. The escapes are
        // plain ASCII, so the file never holds the odd bytes themselves.
        QVERIFY(bytes.contains(R"(caf\udce9 \udcff.png)"));
        const job::ProjectReading reading = job::ReadProject(bytes);
        QVERIFY2(reading.project.has_value(), qPrintable(reading.problem));
        QCOMPARE(reading.project->job.source.originalPath, written.job.source.originalPath);
        QCOMPARE(reading.project->job.mosaic->originalPath, written.job.source.originalPath);
    }

    void jobBeforeAnyMappingRoundTrips() {
        // A default project has no mapping and no charts; the missing parts must read back as
        // missing, not as empty ones.
        job::Project written;
        const job::ProjectReading reading = job::ReadProject(job::ProjectBytes(written));
        QVERIFY2(reading.project.has_value(), qPrintable(reading.problem));
        QVERIFY(!reading.project->job.mapping.has_value());
        QVERIFY(!reading.project->job.charts.has_value());
        QVERIFY(reading.project->job.source == written.job.source);
    }

    void projectWithoutOriginalIsSmall() {
        job::Project project = sampleProject();
        // Takes out the embedded picture, so that what is measured is the job's own data.
        project.originalBytes.clear();
        QVERIFY(job::ProjectBytes(project).size() <= 200 * 1024);
    }

    void unknownKeysAreIgnored() {
        QJsonObject json = sampleJson();
        // One strange key goes in at the top and one inside an object the reader knows, since the
        // two are met at different levels.
        json.insert("laterFeature", QJsonObject{{"tiles", 4}});
        QJsonObject settings = json.value("settings").toObject();
        settings.insert("laterOption", true);
        json.insert("settings", settings);
        const job::ProjectReading reading =
            job::ReadProject(QJsonDocument(json).toJson(QJsonDocument::Compact));
        QVERIFY2(reading.project.has_value(), qPrintable(reading.problem));
    }

    void badProjectsAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        // Each call starts from a fresh sample and applies one change, so a refusal can be put
        // down to that change.
        const auto with = [](const std::function<void(QJsonObject&)>& change) {
            QJsonObject json = sampleJson();
            change(json);
            return QJsonDocument(json).toJson(QJsonDocument::Compact);
        };
        // The sample with the value at a path of keys and indices replaced.
        const auto replaced = [&with](std::initializer_list<JsonStep> path, QJsonValue value) {
            // The lambda may capture by reference, and the list may be viewed through a span,
            // because `with` runs the change before it returns.
            return with([&](QJsonObject& json) {
                json = replacedAt(json, {path.begin(), path.size()}, value).toObject();
            });
        };
        // Ten bytes off the end take the closing braces away.
        QTest::newRow("damaged JSON")
            << job::ProjectBytes(sampleProject()).chopped(10) << "not valid JSON";
        QTest::newRow("other format")
            << with([](QJsonObject& json) { json.insert("format", "something-else"); })
            << "not a Tessarine project";
        QTest::newRow("newer version")
            << with([](QJsonObject& json) { json.insert("version", 2); }) << "newer Tessarine";
        // The message gives the same path as the row does, with its indices counted from 0.
        QTest::newRow("colour number 16")
            << replaced({"charts", 2, 17}, 16) << "\"charts[2][17]\" is 16";
        // The path leads to a whole colour; the message goes one step deeper, to entry 1, where
        // the 256 stands.
        QTest::newRow("channel 256") << replaced({"palettes", 0, 4}, QJsonArray{0, 256, 0})
                                     << "\"palettes[0][4][1]\" is 256";
        // The sample's 1024 pixels less one leave 1023. replacedAt can exchange an entry but not
        // remove one, so the array is taken out, shortened and put back by hand.
        QTest::newRow("short pixels") << with([](QJsonObject& json) {
            QJsonObject source = json.value("source").toObject();
            QJsonArray pixels = source.value("pixels").toArray();
            pixels.removeLast();
            source.insert("pixels", pixels);
            json.insert("source", source);
        }) << "holds 1023 entries, not 1024";
        // The reader does not turn a number into a text: 12 is refused where "12" would be of the
        // right type.
        QTest::newRow("settings of the wrong type")
            << replaced({"settings", "cellSide"}, 12) << "\"settings.cellSide\" is not a text";
        QTest::newRow("seed not a number") << replaced({"mapping", "request", "seed"}, "12x")
                                           << "\"mapping.request.seed\" is not a whole number";
        QTest::newRow("gamma out of range") << replaced({"source", "adjustments", "gamma"}, 5)
                                            << "\"source.adjustments.gamma\" is 5, outside 0.25..4";
        // An embedded original given with the digest of its bytes.
        const auto embedded = [&with](const QByteArray& bytes) {
            // The digest is worked out anew, so that these rows fail on decoding the picture and
            // not on the digest check, which has a row of its own.
            return with([&bytes](QJsonObject& json) {
                QJsonObject source = json.value("source").toObject();
                QJsonObject original = source.value("original").toObject();
                original.insert("bytes", QString::fromLatin1(bytes.toBase64()));
                original.insert(
                    "sha256",
                    QString::fromLatin1(
                        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
                source.insert("original", original);
                json.insert("source", source);
            });
        };
        // A mosaic beside the sample's job, with one of its values replaced.
        const auto mosaicWith = [&with](const char* key, const QJsonValue& value) {
            return with([&](QJsonObject& json) {
                // The record agrees with itself to begin with: 2 x 1 tiles need 64 x 32 pixels,
                // and its area of 640 x 320 has the same shape.
                job::MosaicRecord mosaic;
                mosaic.size = {.columns = 2, .rows = 1};
                mosaic.areaWidth = 640;
                mosaic.areaHeight = 320;
                mosaic.originalPath = "/pictures/wide.jpg";
                mosaic.picture.assign(static_cast<std::size_t>(64 * 32), 0x336699);
                QJsonObject object = job::MosaicToJson(mosaic);
                // Replacing the value after the conversion lets a row put in what the record's own
                // fields could not hold, such as a word for the strength.
                object.insert(key, value);
                json.insert("mosaic", object);
            });
        };
        const QString megabyte(1 << 20, QLatin1Char('a'));
        QTest::newRow("square of side -5")
            << replaced({"source", "fit", "squareSide"}, -5) << "\"source.fit.squareSide\" is -5";
        QTest::newRow("square of side 0")
            << replaced({"source", "fit", "squareSide"}, 0) << "\"source.fit.squareSide\" is 0";
        QTest::newRow("square beyond the picture's right edge")
            << replaced({"source", "fit", "squareLeft"}, 600) << "\"source.fit.squareLeft\" is 600";
        QTest::newRow("square beyond the picture's bottom edge")
            << replaced({"source", "fit", "squareTop"}, 1) << "\"source.fit.squareTop\" is 1";
        // 1e308 is still a finite double, so it takes a check of the range to refuse it.
        QTest::newRow("mosaic strength 1e308")
            << mosaicWith("strength", 1e308) << "\"mosaic.strength\" must be a number from 0 to 1";
        QTest::newRow("mosaic strength -5")
            << mosaicWith("strength", -5) << "\"mosaic.strength\" must be a number from 0 to 1";
        QTest::newRow("mosaic strength as a word")
            << mosaicWith("strength", "strong") << "\"mosaic.strength\" must be a number";
        // The width has to be checked while it is still a double: converting 1e300 to an int is
        // undefined in C++.
        QTest::newRow("mosaic area of 1e300")
            << mosaicWith("area",
                          QJsonObject{{"left", 0}, {"top", 0}, {"width", 1e300}, {"height", 320}})
            << "\"mosaic.area\" holds 1e+300";
        // Qt's own conversions from text to number pass over spaces at either end, so " 12 " would
        // read as 12 there; here it must be refused.
        QTest::newRow("mosaic seed with spaces") << mosaicWith("seed", " 12 ") << "mosaic's seed";
        QTest::newRow("mapping seed with spaces")
            << replaced({"mapping", "request", "seed"}, " 12 ")
            << "\"mapping.request.seed\" is not a whole number";
        QTest::newRow("original path of 1 MB") << replaced({"source", "original", "path"}, megabyte)
                                               << "\"source.original.path\" is too long";
        QTest::newRow("mosaic original path of 1 MB")
            << mosaicWith("originalPath", megabyte) << "\"mosaic.originalPath\" is too long";
        // The literal is in two parts because "\03" would be a single octal escape. The length of
        // 4 is given since fromUtf16 otherwise stops at the first NUL.
        QTest::newRow("NUL in a settings text")
            << replaced({"settings", "red"}, QString::fromUtf16(u"12\0"
                                                                "3",
                                                                4))
            << "\"settings.red\" holds a NUL character";
        // The letter b is no octal digit, so this literal needs no split; the length of 4 counts
        // the NUL.
        QTest::newRow("NUL in the original's path")
            << replaced({"source", "original", "path"}, QString::fromUtf16(u"/a\0b", 4))
            << "\"source.original.path\" holds a NUL character";
        QTest::newRow("NUL in the mosaic's path")
            << mosaicWith("originalPath", QString::fromUtf16(u"/a\0b", 4))
            << "\"mosaic.originalPath\" holds a NUL character";
        // One character more than the longest text that settingsTextsAsLongAsABoxHoldsRoundTrip
        // sees come back.
        QTest::newRow("settings text past what a box holds")
            << replaced({"settings", "cellSide"}, QString(32768, QLatin1Char('9')))
            << "\"settings.cellSide\" is too long (32768 characters; at most 32767)";
        // Begins with the first four bytes of a PNG file, so a reader must look further than those
        // to refuse it.
        QTest::newRow("embedded picture that does not decode")
            << embedded("\x89PNG broken") << "embedded original picture does not decode";
        QTest::newRow("embedded bytes that are no picture")
            << embedded("plain text") << "embedded original picture does not decode";
        // Sixty-four hex digits have the form of a digest, so it takes a comparison with the bytes
        // to refuse them.
        QTest::newRow("digest not of the embedded bytes")
            << replaced({"source", "original", "sha256"}, QString(64, QLatin1Char('a')))
            << "\"source.original.sha256\" does not match";
    }

    void badProjectsAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const job::ProjectReading reading = job::ReadProject(bytes);
        QVERIFY(!reading.project.has_value());
        // The rows hold just the telling part of each message, so the words around it may change
        // without touching them.
        QVERIFY2(reading.problem.contains(problem), qPrintable(reading.problem));
    }

    void largeOriginalsReopenInAnyOrder() {
        QTemporaryDir folder;
        // A picture loaded first, as in any session, leaves Qt's reader with the loading's
        // allocation limit; the embedded originals must open whatever came before them.
        QVERIFY(picture::SourcePicture::Load(testing::written(folder, "small.png", pngBytes()))
                    .loaded());
        // Flat pictures compress to a few megabytes at most; decoded whole at Qt's depth they
        // would need 288 MB, 512 MB and 96 MB.
        QImage photo(6000, 4000, QImage::Format_RGB888);
        photo.fill(qRgb(40, 90, 160));
        // Four channels of 16 bits make 8 bytes a pixel: 6000 x 6000 x 8 is 288 million and 8000 x
        // 8000 x 8 is 512 million. The photo needs 4 bytes for each of its 24 million pixels,
        // which makes 96 million.
        const std::pair<const char*, QByteArray> originals[] = {
            {"6000 x 6000.png", testing::sixteenBitPng(6000, 6000, 0x8080, 0x8080, 0x8080)},
            {"8000 x 8000.png", testing::sixteenBitPng(8000, 8000, 0x4040, 0x4040, 0x4040)},
            {"24 MP.jpg", testing::encoded(photo, "JPEG")},
        };
        // Gives back the photo's 72 million bytes (6000 x 4000 x 3) before the projects are made.
        photo = QImage();
        QStringList projects;
        for (const auto& [name, bytes] : originals) {
            job::Project project;
            project.job = test::SampleJobState();
            // The path must be set first, for TakeOriginal fills originalBytes from the file it
            // names.
            project.job.source.originalPath = testing::written(folder, name, bytes).toStdString();
            job::TakeOriginal(project);
            QCOMPARE(project.originalBytes.size(), bytes.size());
            projects.append(folder.filePath(QString::fromLatin1(name) + ".tessarine"));
            QVERIFY(job::WriteProjectFile(projects.back(), job::ProjectBytes(project)).isEmpty());
        }
        // Reversing the order gives the projects other predecessors, so a limit left behind by one
        // reading would show as a refusal in the next.
        for (const QStringList& order :
             {projects, QStringList{projects[2], projects[1], projects[0]}}) {
            for (const QString& path : order) {
                const job::ProjectReading reading = job::ReadProjectFile(path);
                QVERIFY2(reading.project.has_value(), qPrintable(reading.problem));
                QVERIFY(!reading.project->originalBytes.isEmpty());
            }
        }
    }

    void aSaveToAFullDiskSaysWhyAndKeepsTheOldProject() {
        QTemporaryDir folder;
        const QString diskFolder = folder.filePath("disk");
        QVERIFY(QDir().mkpath(diskFolder));
        // Room for one project without an original, and a little more.
        const testing::SmallDisk disk(QFile::encodeName(diskFolder).toStdString(), 256);
        // Mounting can fail where the test lacks the rights for it, which says nothing about
        // saving, so the test is skipped.
        if (!disk.Mounted()) {
            QSKIP("no small file system can be mounted here");
        }
        const QString path = QDir(diskFolder).filePath("work.tessarine");
        job::Project project = sampleProject();
        // Without its original the project fits on the disk, so the first save can succeed.
        project.originalBytes.clear();
        QVERIFY(job::WriteProjectFile(path, job::ProjectBytes(project)).isEmpty());
        disk.Fill();
        // Makes the second project differ from the first, so that the file read below shows which
        // of the two is on the disk.
        project.job.lastCharted = 3;
        const QString problem = job::WriteProjectFile(path, job::ProjectBytes(project));
        QVERIFY2(problem.contains("\"work.tessarine\" cannot be saved: No space left on device"),
                 qPrintable(problem));
        const job::ProjectReading reading = job::ReadProjectFile(path);
        QVERIFY2(reading.project.has_value(), qPrintable(reading.problem));
        // 16 is the sample's value; a 3 would mean that the failed save had reached the old file.
        QCOMPARE(reading.project->job.lastCharted, 16);
        // Hidden files are listed too, so a temporary file left by the failed save would be seen.
        // `filler` is what Fill wrote.
        QCOMPARE(QDir(diskFolder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"filler", "work.tessarine"}));
    }

    void specialFilesAndReadErrorsAreNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("FIFO") << "fifo"
                              << "it is not a regular file";
        QTest::newRow("device") << "device"
                                << "it is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "it is not a regular file";
        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
        // This process's own memory reads as a regular file whose first page fails.
        QTest::newRow("read error") << "memory"
                                    << "it could not be read (";
    }

    void specialFilesAndReadErrorsAreNamed() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        const QString path = folder.filePath("x.tessarine");
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "device") {
            // Reading /dev/zero never comes to an end, and the path is a link to it, so the reader
            // must look at what the link leads to before it reads.
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "memory") {
            QVERIFY(QFile::link("/proc/self/mem", path));
        }
        // Read on a thread of its own, so that a reader that waits on the FIFO is seen and
        // let go (by a writer opening it) instead of holding the test for ever.
        auto reading =
            std::async(std::launch::async, [&path] { return job::ReadProjectFile(path); });
        // Far longer than a refusal takes. The wait can end in `ready` because the task is
        // launched as async; a deferred one would not have started by itself.
        constexpr auto Guard = std::chrono::seconds(30);
        if (reading.wait_for(Guard) != std::future_status::ready) {
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            reading.wait();
            ::close(writer);
            QFAIL("reading the project waited on the FIFO");
        }
        const job::ProjectReading read = reading.get();
        QVERIFY(!read.project.has_value());
        QVERIFY2(read.problem.contains("\"x.tessarine\" cannot be opened: " + problem),
                 qPrintable(read.problem));
        // A file that could not be read must not be reported as damaged JSON, which would point
        // the user to the wrong cause.
        QVERIFY2(!read.problem.contains("JSON"), qPrintable(read.problem));
    }

    void hugeFileIsRefusedBeforeReading() {
        QTemporaryDir folder;
        const QString path = folder.filePath("huge.tessarine");
        // The file is stretched below to 2 x 1024 x 1024 x 1024 = 2,147,483,648 bytes, one more
        // than a 32-bit int holds, so the size is worked out as a long long.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sparse: two gigabytes of nothing cost no disk.
        QVERIFY(file.resize(2LL * 1024 * 1024 * 1024));
        file.close();
        const job::ProjectReading reading = job::ReadProjectFile(path);
        QVERIFY(!reading.project.has_value());
        QVERIFY2(reading.problem.contains("\"huge.tessarine\"") &&
                     reading.problem.contains("larger than any project"),
                 qPrintable(reading.problem));
    }

    void openReplacesTheJobOnceAndClearsTheHistory() {
        QTemporaryDir folder;
        const QString path = folder.filePath("sample.tessarine");
        QVERIFY(job::WriteProjectFile(path, job::ProjectBytes(sampleProject())).isEmpty());

        job::JobSession session;
        job::ProjectSession project(session);
        // Puts a step into the history, so that the count of 0 after opening shows that it was
        // cleared.
        session.Do(std::make_unique<job::SourceCommand>(session.Current(), job::SourcePicture{},
                                                        "Load Picture"));
        int notifications = 0;
        // Observing starts after that step, so the count holds the notifications of Open alone.
        session.Current().Observe([&](const job::Change&) { ++notifications; });
        QVERIFY(project.Open(path).isEmpty());
        // Opening replaces the picture, palettes, charts and the rest as one change. An observer
        // told after each part would see a job mixed from two projects.
        QCOMPARE(notifications, 1);
        QCOMPARE(session.UndoStack().count(), 0);
        QVERIFY(session.Current().Source() == sampleProject().job.source);
        QCOMPARE(session.Current().EditedPalettes(), (std::vector<int>{3, 16}));
        QCOMPARE(project.Path(), path);
        QVERIFY(!project.HasUnsavedWork());
    }

    void failedOpenChangesNothing() {
        QTemporaryDir folder;
        const QString path = folder.filePath("broken.tessarine");
        // WriteProjectFile writes the bytes as given, here an object whose brace is never closed.
        QVERIFY(job::WriteProjectFile(path, "{\"format\": \"tessarine-project\"").isEmpty());
        job::JobSession session;
        job::ProjectSession project(session);
        const job::SourcePicture before = session.Current().Source();
        int notifications = 0;
        session.Current().Observe([&](const job::Change&) { ++notifications; });
        const QString problem = project.Open(path);
        QVERIFY2(problem.contains("\"broken.tessarine\""), qPrintable(problem));
        QCOMPARE(notifications, 0);
        QVERIFY(session.Current().Source() == before);
        // A path kept from the failed opening would name a file that the job does not come from.
        QVERIFY(project.Path().isEmpty());
    }

    void unsavedWorkIsOnlyWorkOfOursSinceTheSave() {
        QTemporaryDir folder;
        job::JobSession session;
        job::ProjectSession project(session);
        // A picture taken as it loads, mapped: nothing anyone would miss.
        job::JobState plain = test::SampleJobState();
        // A fit counts as work, as the step below shows, so it must go before a plain mapping can
        // be tried.
        plain.source.fit.reset();
        plain.mosaic.reset();
        session.Apply(std::make_unique<job::RestoreCommand>(session.Current(), plain));
        // Puts the job's own mapping back in: a step that counts as a change though it brings
        // nothing new.
        session.Do(
            std::make_unique<job::MappingCommand>(session.Current(), session.Current().Mapping()));
        QVERIFY(project.Changed());
        QVERIFY(!project.HasUnsavedWork()); // a plain mapping, no edits or progress
        // A fitted picture is work of its own.
        session.Do(std::make_unique<job::SourceCommand>(
            session.Current(), test::SampleJobState().source, "Fit Picture"));
        QVERIFY(project.HasUnsavedWork());
        // The answer follows the job as it stands: with the fit undone there is again nothing to
        // miss.
        session.UndoStack().undo();
        QVERIFY(!project.HasUnsavedWork());
        job::DoneCells done;
        // One marked cell in one chart is enough to count as work.
        done.set(5);
        session.Do(std::make_unique<job::ProgressCommand>(session.Current(), 2, done, "Mark"));
        QVERIFY(project.HasUnsavedWork());
        QVERIFY(project.Save(folder.filePath("work.tessarine")).isEmpty());
        QVERIFY(!project.HasUnsavedWork());
    }

    void fitIsRedoneFromTheEmbeddedOriginalOnlyWhenTheFileIsNotAsSaved_data() {
        QTest::addColumn<QString>("fileNow");
        QTest::addColumn<bool>("fromEmbedded");
        QTest::newRow("unchanged") << "same" << false;
        QTest::newRow("changed since") << "changed" << true;
        QTest::newRow("missing") << "missing" << true;
    }

    void fitIsRedoneFromTheEmbeddedOriginalOnlyWhenTheFileIsNotAsSaved() {
        QFETCH(QString, fileNow);
        QFETCH(bool, fromEmbedded);
        QTemporaryDir folder;
        const QString original = folder.filePath("original.png");
        QFile file(original);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The last check expects these same bytes back from the project.
        file.write(pngBytes());
        file.close();

        job::JobSession session;
        job::ProjectSession project(session);
        job::JobState state = test::SampleJobState();
        state.source.originalPath = original.toStdString();
        session.Apply(std::make_unique<job::RestoreCommand>(session.Current(), state));
        const QString path = folder.filePath("with original.tessarine");
        // Saving takes the original from its path into the project. Opening then gives the session
        // the saved state with which the file on the disk is compared.
        QVERIFY(project.Save(path).isEmpty());
        QVERIFY(project.Open(path).isEmpty());
        if (fileNow == "changed") {
            // Appending leaves the picture's own bytes as they were, yet the file must no longer
            // count as the saved one.
            QVERIFY(file.open(QIODevice::Append));
            file.write("more");
            file.close();
        } else if (fileNow == "missing") {
            QVERIFY(QFile::remove(original));
        }
        // An empty result means that the file on the disk is still as saved and can be used;
        // otherwise the embedded bytes come back, equal to those first written.
        QCOMPARE(project.OriginalForFit(), fromEmbedded ? pngBytes() : QByteArray());
    }

    void cleanEndLeavesNothing() {
        QTemporaryDir state;
        job::JobSession session;
        job::ProjectSession project(session);
        // Declared outside the block, since the path is needed after the autosave has ended.
        QString written;
        {
            // Leaving the block destroys the autosave, which stands for a clean end of the
            // program. The project it refers to is declared outside and so outlives it.
            job::Autosave autosave(project, state.path());
            QVERIFY(autosave.Active());
            session.Apply(
                std::make_unique<job::RestoreCommand>(session.Current(), test::SampleJobState()));
            session.Do(std::make_unique<job::MappingCommand>(session.Current(), std::nullopt));
            // Wait must follow WriteNow, so that a write still under way is finished before the
            // file is looked for.
            autosave.WriteNow();
            autosave.Wait();
            written = autosave.FilePath();
            QVERIFY(QFile::exists(written));
            // A running instance's autosave is never offered to another.
            QVERIFY(!job::Autosave::FindLeftover(state.path()).has_value());
        }
        QVERIFY(!QFile::exists(written));
        // Hidden files count too, so a lock left behind would fail the test.
        QCOMPARE(QDir(state.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void autosaveIsRecoveredAfterKill() {
        QTemporaryDir state;
        QProcess child;
        startAutosaveChild(child, state);
        QVERIFY(child.waitForStarted());
        // The child prints its file's path, and both the checks and the kill need it to have come
        // that far.
        QVERIFY(child.waitForReadyRead(20000));
        const QString path = QString::fromLocal8Bit(child.readLine()).trimmed();
        QVERIFY(path.startsWith(state.path() + "/tessarine/"));
        // While the child lives its autosave is in use, so nothing may be offered.
        QVERIFY(!job::Autosave::FindLeftover(state.path() + "/tessarine").has_value());
        child.kill(); // SIGKILL: no clean-up of any kind
        // The search below must wait until the child is gone, for until then the autosave still
        // counts as in use.
        QVERIFY(child.waitForFinished());

        std::optional<job::Autosave::Leftover> leftover =
            job::Autosave::FindLeftover(state.path() + "/tessarine");
        QVERIFY(leftover.has_value());
        QCOMPARE(leftover->path, path);
        const job::ProjectReading reading = job::ReadProjectFile(leftover->path);
        QVERIFY2(reading.project.has_value(), qPrintable(reading.problem));
        job::JobSession session;
        job::ProjectSession project(session);
        // Recover is given the project as read and not a path, so the job comes back as work not
        // yet saved, which HasUnsavedWork confirms below.
        project.Recover(*reading.project);
        // One palette more than the sample's 3 and 16, so the edit of 7 must have come through the
        // autosave.
        QCOMPARE(session.Current().EditedPalettes(), (std::vector<int>{3, 7, 16}));
        // The copy marks come back with the edits.
        QCOMPARE(session.Current().Done(1).count(), std::size_t{2});
        QVERIFY(session.Current().Done(16).test(500));
        QVERIFY(project.HasUnsavedWork());
        // Has to clear away both the autosave and what was kept beside it, since the listing below
        // must be empty.
        job::Autosave::Discard(*leftover);
        QCOMPARE(QDir(state.path() + "/tessarine").entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void lockLeftWithoutAFileIsCleared() {
        QTemporaryDir state;
        QProcess child;
        startAutosaveChild(child, state);
        QVERIFY(child.waitForReadyRead(20000));
        child.kill();
        QVERIFY(child.waitForFinished());
        const QString folder = state.path() + "/tessarine";
        // Output that arrived before the kill can still be read after the child has ended.
        const QString autosave = QString::fromLocal8Bit(child.readLine()).trimmed();
        // From here on the lock is all that is left of the child.
        QVERIFY(QFile::remove(autosave));
        // Finding nothing is half the result: the same call must also remove the orphaned lock,
        // since nothing else touches the folder before the listing.
        QVERIFY(!job::Autosave::FindLeftover(folder).has_value());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed; QImage and its readers work
// without one. The moc include below must stay after the class, since Q_OBJECT in a .cpp file
// needs its generated code compiled along with it.
QTEST_GUILESS_MAIN(ProjectsTest)
#include "test_projects.moc"
