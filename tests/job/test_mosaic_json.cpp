// The job's mosaic written as a project keeps it and read back, and what is refused.

#include <QJsonArray>
#include <QtTest>

#include "job/qt/MosaicJson.h"

using namespace tessarine;
using namespace tessarine::job;

namespace {

MosaicRecord sample() {
    MosaicRecord record;
    record.size = {3, 2};
    record.rule = chart::TilePaletteRule::Same;
    record.request.method = palette::Method::Atkinson;
    record.request.metric = palette::Metric::Ciede2000;
    record.request.strength = 0.75;
    // The largest 64-bit value, 2^64 - 1. A JSON number read as a double is exact only up to 2^53,
    // so this seed shows whether the text form keeps all digits.
    record.request.seed = 18446744073709551615ull;
    record.mode = picture::FitMode::Fill;
    record.areaLeft = 12.5;
    record.areaTop = 3;
    record.areaWidth = 300;
    record.areaHeight = 200;
    // The accented letter makes the round trip cover text outside ASCII.
    record.originalPath = "/home/me/pictures/rosé.jpg";
    // The picture is 96 x 64 because 3 columns and 2 rows of 32 pixels need 3 * 32 by 2 * 32,
    // which is 6144 values.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            record.picture.push_back((x * 3) % 256 + 256 * ((y * 4) % 256) +
                                     65536 * ((x + y) % 256));
        }
    }
    return record;
}

} // namespace

class TestMosaicJson : public QObject {
    Q_OBJECT

private slots:
    void readsBackWhatItWrote();
    // Qt Test runs the function ending in _data first and then calls its namesake once for each
    // row.
    void refusesWhatIsNotAMosaic_data();
    void refusesWhatIsNotAMosaic();
};

void TestMosaicJson::readsBackWhatItWrote() {
    const MosaicRecord record = sample();
    const QJsonObject object = MosaicToJson(record);
    QCOMPARE(object.value("seed").toString(), QStringLiteral("18446744073709551615"));
    QCOMPARE(object.value("method").toString(), QStringLiteral("atkinson"));
    QString error;
    const std::optional<MosaicRecord> back = MosaicFromJson(object, &error);
    QVERIFY2(back.has_value(), qPrintable(error));
    QVERIFY(*back == record);
}

// Each row names one field of the JSON object, the bad value put there, and a fragment the error
// must contain.
void TestMosaicJson::refusesWhatIsNotAMosaic_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nine columns") << "columns" << QJsonValue(9) << "columns and rows";
    QTest::newRow("no rows") << "rows" << QJsonValue(0) << "columns and rows";
    QTest::newRow("half a row") << "rows" << QJsonValue(1.5) << "columns and rows";
    QTest::newRow("rows as text") << "rows" << QJsonValue("2") << "columns and rows";
    QTest::newRow("unknown rule") << "tilePalette" << QJsonValue("most") << "tilePalette";
    QTest::newRow("unknown method") << "method" << QJsonValue("random") << "method";
    QTest::newRow("unknown fit") << "fit" << QJsonValue("none") << "fit";
    QTest::newRow("negative seed") << "seed" << QJsonValue("-1") << "seed";
    // The seed is kept as text, so even a valid whole number is refused when it comes as a JSON
    // number.
    QTest::newRow("seed as a number") << "seed" << QJsonValue(7) << "seed";
    QTest::newRow("area not numbers") << "area" << QJsonValue(QJsonArray{1, 2}) << "area";
    // Valid base64, but four characters decode to three bytes, far too few for 6144 pixels; the
    // next row uses characters outside the base64 alphabet.
    QTest::newRow("picture too short") << "picture" << QJsonValue("AAAA") << "picture";
    QTest::newRow("picture not base64") << "picture" << QJsonValue("@@@@") << "picture";
}

void TestMosaicJson::refusesWhatIsNotAMosaic() {
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, reason);
    // Starts from an object that reads back well, so the replaced field is the sole cause of the
    // refusal.
    QJsonObject object = MosaicToJson(sample());
    object.insert(field, value);
    QString error;
    QVERIFY(!MosaicFromJson(object, &error).has_value());
    QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestMosaicJson)
#include "test_mosaic_json.moc"
