#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

namespace tessarine::cli {

// Writes JSON text as it goes, in the compact form that QJsonDocument gives: no spaces, the
// members of every object in the order of their keys (as a QJsonObject keeps them), numbers
// and strings spelled the way it spells them. The members of an object may be written in any
// order; closing the object puts them in key order, which costs nothing when they came in
// order already.
//
//     JsonWriter json;
//     json.BeginObject();
//     json.Field("file", path);
//     json.Key("best");
//     json.BeginArray(); json.Value(3); json.Value(7); json.EndArray();
//     json.EndObject();
//     const QByteArray text = json.Take();
class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

    // The key of the next member of the open object; keys are plain ASCII names.
    void Key(std::string_view key);

    void Value(int number);
    void Value(std::int64_t number);
    // A whole number of at most 2^53 is written as one; anything else in the shortest form
    // that reads back as the same double; infinities and NaN, which JSON lacks, as null.
    void Value(double number);
    void Value(bool truth);
    void Value(const QString& text);
    // UTF-8 text; bytes that are not UTF-8 become U+FFFD, as QString::fromUtf8 has them.
    void Value(std::string_view utf8);
    void Value(const char* utf8) { Value(std::string_view(utf8)); }
    void Null();

    // Key and value in one: the usual way to add a member.
    template <typename T> void Field(std::string_view key, const T& value) {
        Key(key);
        Value(value);
    }

    // The text written so far; every object and array must be closed.
    [[nodiscard]] QByteArray Text() const {
        return QByteArray(text_.data(), static_cast<qsizetype>(text_.size()));
    }
    QByteArray Take();

private:
    // An open object or array. The frames are kept when they close and reused by the next
    // one at their depth, so that a writer used for many lines stops allocating.
    struct Frame {
        bool isObject = false;
        bool empty = true;
        // Of an object: where each member's key starts in the text, in the order written.
        std::vector<std::size_t> memberStarts;
    };

    void beforeValue();
    Frame& open(bool isObject);
    void putMembersInKeyOrder(const Frame& object);

    // A std::string rather than a QByteArray: the text grows by a character or a number at a
    // time, and std::string's append costs a fraction of QByteArray's.
    std::string text_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    std::string scratch_;
};

// A string in JSON's quoted form, escaped as QJsonDocument escapes it.
void AppendJsonString(std::string& text, const QString& value);

} // namespace tessarine::cli
