// The streaming JSON writer against QJsonDocument's compact text: for every value and every
// order of members, byte for byte the same.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "cli/JsonWriter.h"

using namespace tessarine::cli;

namespace {

// Gives the expected text: whatever QJsonDocument writes is taken as correct.
QByteArray compact(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The number is wrapped in an array because a QJsonDocument holds an array or an object at its top
// level, not a bare value. Both sides then carry the same brackets.
QByteArray oneDouble(double number) {
    JsonWriter json;
    json.BeginArray();
    json.Value(number);
    json.EndArray();
    return json.Take();
}

QByteArray oneString(const QString& text) {
    JsonWriter json;
    json.BeginArray();
    json.Value(text);
    json.EndArray();
    return json.Take();
}

// Builds the text from raw UTF-16 units, so a zero unit or half of a surrogate pair gets in
// unchanged, which decoding from UTF-8 would not allow.
QString fromUnits(std::initializer_list<char16_t> units) {
    QString text;
    for (const char16_t unit : units) {
        text.append(QChar(unit));
    }
    return text;
}

} // namespace

class TestJsonWriter : public QObject {
    Q_OBJECT

private slots:
    void doublesAsQtWritesThem_data();
    void doublesAsQtWritesThem();
    void manyRandomDoubles();
    void stringsAsQtEscapesThem_data();
    void stringsAsQtEscapesThem();
    void nestedValuesOfEveryKind();
};

void TestJsonWriter::doublesAsQtWritesThem_data() {
    QTest::addColumn<double>("number");
    // Up to 2^53, which is 9007199254740992, a double holds every whole number. The next double is
    // 2 higher, so the cases lie on both sides of the point where whole numbers start to be
    // skipped.
    const double whole = std::ldexp(1.0, 53);
    // Infinity and NaN have no JSON form. Qt writes null for them, and the writer must do so too.
    const std::pair<const char*, double> cases[] = {
        {"zero", 0.0},
        {"negative zero", -0.0},
        {"whole", 3.0},
        {"negative whole", -7.0},
        {"tenth", 0.1},
        {"half", 2.5},
        {"a million and a half", 1234567.5},
        {"10^15", 1e15},
        {"2^53", whole},
        {"-2^53", -whole},
        {"past 2^53", std::nextafter(whole, 2 * whole)},
        {"10^16", 1e16},
        {"2^62", std::ldexp(1.0, 62)},
        {"10^21", 1e21},
        {"just under 10^16", 9999999999999998.0},
        {"small", 1e-5},
        {"ten thousandth", 1e-4},
        {"tiniest", std::numeric_limits<double>::denorm_min()},
        {"largest", std::numeric_limits<double>::max()},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"an error total", 1000.0 / 3 + 0.1},
    };
    for (const auto& [name, number] : cases) {
        QTest::newRow(name) << number;
    }
}

void TestJsonWriter::doublesAsQtWritesThem() {
    QFETCH(double, number);
    QCOMPARE(oneDouble(number), compact(QJsonArray{number}));
}

void TestJsonWriter::manyRandomDoubles() {
    // Bit patterns of every exponent, and the scores' own range of a few hundred units.
    std::mt19937_64 random(25);
    // The generator's seed is fixed, so a failing number turns up again on the next run.
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double number = 0;
        // Copying the bytes reinterprets the bits without breaking the aliasing rules. Some
        // patterns are NaN or infinity, which are valid cases here.
        std::memcpy(&number, &bits, sizeof number);
        // Every second number is replaced: the top 53 bits are scaled to a fraction from 0 to
        // below 1, then multiplied by 400. Bits of 2^63 give 0.5 and so 200.
        if (i % 2 == 0) {
            number = std::ldexp(static_cast<double>(bits >> 11), -53) * 400.0;
        }
        const QByteArray expected = compact(QJsonArray{number});
        // Compared by hand so that the failure can show the number with 17 digits, enough to
        // identify any double exactly.
        if (oneDouble(number) != expected) {
            QFAIL(qPrintable(
                QStringLiteral("%1 written as %2, Qt writes %3")
                    .arg(number, 0, 'g', 17)
                    .arg(QString::fromUtf8(oneDouble(number)), QString::fromUtf8(expected))));
        }
    }
}

void TestJsonWriter::stringsAsQtEscapesThem_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("/pictures/cat.png");
    // This QString is null as well as empty, and must still come out as an empty string, not as
    // null.
    QTest::newRow("empty") << QString();
    QTest::newRow("quotes and backslashes") << QStringLiteral("a\"b\\c/d");
    QTest::newRow("named controls") << QStringLiteral("\b\f\n\r\t");
    // The zero stands before the x, so a writer that stopped at a terminating zero would lose the
    // x.
    QTest::newRow("other controls") << fromUnits({0x01, 0x1F, 0x7F, 0x00, 'x'});
    QTest::newRow("two and three bytes") << QString::fromUtf8("café € \u2028");
    // The emoji takes two UTF-16 units, which must be joined into one four-byte UTF-8 sequence.
    QTest::newRow("a pair of surrogates") << QString::fromUtf8("\U0001F600 picture");
    // Covers three ways to be unpaired: a high half before a letter, a low half with no high half
    // before it, and a high half at the very end.
    QTest::newRow("lone halves of pairs") << fromUnits({0xD800, 'a', 0xDC00, 0xDBFF});
    QTest::newRow("replacement character") << QString::fromUtf8("caf\xef\xbf\xbd.png");
}

void TestJsonWriter::stringsAsQtEscapesThem() {
    QFETCH(QString, text);
    QCOMPARE(oneString(text), compact(QJsonArray{text}));
}

// Members written out of key order, nested objects and arrays, empty ones, every kind of
// value.
void TestJsonWriter::nestedValuesOfEveryKind() {
    // QJsonObject keeps its members sorted by key, so the order given here does not affect the
    // expected text.
    const QJsonObject inner{{"z", QJsonArray{}}, {"y", QJsonObject{}}, {"x", false}};
    const QJsonObject object{{"size", 4},      {"best", QJsonArray{1, 2}},
                             {"B", "upper"},   {"aa", 0.5},
                             {"a", true},      {"_", QJsonValue::Null},
                             {"inner", inner}, {"list", QJsonArray{inner, inner}}};
    // Writes z, y, x where the expected text has x, y, z. It is used inside an array and as a
    // member, so sorting is tested at both depths.
    const auto writeInner = [](JsonWriter& json) {
        json.BeginObject();
        json.Key("z");
        json.BeginArray();
        json.EndArray();
        json.Key("y");
        json.BeginObject();
        json.EndObject();
        json.Field("x", false);
        json.EndObject();
    };
    JsonWriter json;
    // The outer keys also arrive unsorted. By character code "B" comes before "_", which comes
    // before "a" and then "aa", so an ordering that ignored case would fail.
    json.BeginObject();
    json.Field("size", 4);
    json.Key("best");
    json.BeginArray();
    json.Value(1);
    json.Value(2);
    json.EndArray();
    json.Field("B", "upper");
    json.Key("list");
    json.BeginArray();
    writeInner(json);
    writeInner(json);
    json.EndArray();
    json.Field("aa", 0.5);
    json.Field("a", true);
    json.Key("_");
    json.Null();
    json.Key("inner");
    writeInner(json);
    json.EndObject();
    QCOMPARE(json.Take(), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QTEST_MAIN(TestJsonWriter)
#include "test_json_writer.moc"
