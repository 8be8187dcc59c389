/*
 * Builds JSON in one growing string, with a stack of frames for the objects and arrays still open.
 * Values pass through beforeValue, which puts the comma between array elements; in an object Key
 * puts it and must come before the value. Key also notes where its member starts, and EndObject
 * uses these positions to put the members in order. Take hands out the text once the stack is
 * empty and leaves the writer ready for the next.
 */
#include "cli/JsonWriter.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

#include <QLocale>

namespace tessarine::cli {

namespace {

// QJsonValue keeps a whole double of at most this size as an integer and writes it so.
constexpr double LargestExactWhole = 9007199254740992.0; // 2^53

constexpr char HexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& text, char16_t unit) {
    const char escape[] = {'\\',
                           'u',
                           HexDigits[(unit >> 12) & 0xF],
                           HexDigits[(unit >> 8) & 0xF],
                           HexDigits[(unit >> 4) & 0xF],
                           HexDigits[unit & 0xF]};
    text.append(escape, sizeof escape);
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

// The key of the member that starts at `start` (its opening quote): the text up to the
// closing quote, which keys without escapes end at.
std::string_view keyAt(const std::string& text, std::size_t start) {
    // The view points into the text itself, so it holds only until the text changes.
    const char* begin = text.data() + start + 1;
    const std::size_t length = text.find('"', start + 1) - start - 1;
    return {begin, length};
}

} // namespace

void AppendJsonString(std::string& text, const QString& value) {
    text.push_back('"');
    const auto* unit = reinterpret_cast<const char16_t*>(value.constData());
    const char16_t* const end = unit + value.size();
    while (unit != end) {
        const char16_t u = *unit++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                text.push_back(static_cast<char>(u));
                continue;
            }
            text.push_back('\\');
            switch (u) {
            case '"':
                text.push_back('"');
                break;
            case '\\':
                text.push_back('\\');
                break;
            case '\b':
                text.push_back('b');
                break;
            case '\f':
                text.push_back('f');
                break;
            case '\n':
                text.push_back('n');
                break;
            case '\r':
                text.push_back('r');
                break;
            case '\t':
                text.push_back('t');
                break;
            default:
                // Takes back the backslash pushed before the switch, as the escape brings its own.
                text.pop_back();
                appendUnicodeEscape(text, u);
                break;
            }
        } else if (u < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (u >> 6)));
            text.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (isHighSurrogate(u) && unit != end && isLowSurrogate(*unit)) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The low half is
            // consumed here, so the loop does not meet it again.
            const char32_t point = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (*unit++ - 0xDC00);
            text.push_back(static_cast<char>(0xF0 | (point >> 18)));
            text.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            // Half of a pair has no UTF-8 form; it keeps its number as an escape.
            appendUnicodeEscape(text, u);
        } else {
            text.push_back(static_cast<char>(0xE0 | (u >> 12)));
            text.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    text.push_back('"');
}

JsonWriter::Frame& JsonWriter::open(bool isObject) {
    // Comes first because it looks at the top frame, which must still be the parent.
    beforeValue();
    if (depth_ == frames_.size()) {
        frames_.emplace_back();
    }
    Frame& frame = frames_[depth_++];
    frame.isObject = isObject;
    frame.empty = true;
    frame.memberStarts.clear();
    return frame;
}

void JsonWriter::BeginObject() {
    open(true);
    text_.push_back('{');
}

void JsonWriter::EndObject() {
    assert(depth_ > 0 && frames_[depth_ - 1].isObject);
    // Lowering depth_ leaves the frame in the vector, so the reference stays good. The ordering
    // comes before the brace because the last member is taken to run to the end of the text.
    const Frame& frame = frames_[--depth_];
    putMembersInKeyOrder(frame);
    text_.push_back('}');
}

void JsonWriter::BeginArray() {
    open(false);
    text_.push_back('[');
}

void JsonWriter::EndArray() {
    assert(depth_ > 0 && !frames_[depth_ - 1].isObject);
    --depth_;
    text_.push_back(']');
}

void JsonWriter::Key(std::string_view key) {
    assert(depth_ > 0 && frames_[depth_ - 1].isObject);
    Frame& frame = frames_[depth_ - 1];
    if (!frame.empty) {
        text_.push_back(',');
    }
    frame.empty = false;
    // Noted after the comma, so that the character before a later member's start is that comma;
    // putMembersInKeyOrder counts on it.
    frame.memberStarts.push_back(text_.size());
    text_.push_back('"');
    // Copied without escaping: a quote inside a key would also end it early for keyAt.
    text_.append(key);
    text_.append("\":", 2);
}

void JsonWriter::beforeValue() {
    if (depth_ == 0) {
        return;
    }
    Frame& frame = frames_[depth_ - 1];
    if (frame.isObject) {
        return; // the key placed the comma
    }
    if (!frame.empty) {
        text_.push_back(',');
    }
    frame.empty = false;
}

void JsonWriter::Value(int number) {
    Value(static_cast<std::int64_t>(number));
}

void JsonWriter::Value(std::int64_t number) {
    beforeValue();
    // Copy plans are mostly small numbers; std::to_chars writes the same digits as
    // QByteArray::number without a temporary array for each.
    std::array<char, std::numeric_limits<std::int64_t>::digits10 + 2> digits{};
    // Twenty characters hold the longest number, a sign and 19 digits, so the conversion cannot
    // run out of room.
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    text_.append(digits.data(), static_cast<std::size_t>(written.ptr - digits.data()));
}

void JsonWriter::Value(double number) {
    if (!std::isfinite(number)) {
        // Null and the integer overload call beforeValue themselves; calling it ahead of these
        // branches would put two commas in an array.
        Null();
        return;
    }
    // 3.0 is written as 3 and -0.0 as 0. The limit also keeps the cast within the range of a
    // 64-bit integer.
    if (std::abs(number) <= LargestExactWhole && number == std::trunc(number)) {
        Value(static_cast<std::int64_t>(number));
        return;
    }
    beforeValue();
    const QByteArray digits = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    text_.append(digits.constData(), static_cast<std::size_t>(digits.size()));
}

void JsonWriter::Value(bool truth) {
    beforeValue();
    text_.append(truth ? "true" : "false");
}

void JsonWriter::Value(const QString& text) {
    beforeValue();
    AppendJsonString(text_, text);
}

void JsonWriter::Value(std::string_view utf8) {
    Value(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void JsonWriter::Null() {
    beforeValue();
    text_.append("null");
}

void JsonWriter::putMembersInKeyOrder(const Frame& object) {
    const std::vector<std::size_t>& starts = object.memberStarts;
    bool ordered = true;
    for (std::size_t i = 1; i < starts.size() && ordered; ++i) {
        // Strictly less: equal keys count as out of order and go on to the stable sort, which
        // leaves them as written. An object of no or one member counts as ordered.
        ordered = keyAt(text_, starts[i - 1]) < keyAt(text_, starts[i]);
    }
    if (ordered) {
        return;
    }
    // Each member runs from its key to the comma before the next one, the last to the end.
    const std::size_t end = text_.size();
    const auto memberEnd = [&](std::size_t i) {
        // In {"b":1,"a":2 the starts are 1 and 7: the first member runs from 1 up to the comma at
        // 6, the last from 7 to the end at 12.
        return i + 1 < starts.size() ? starts[i + 1] - 1 : end;
    };
    std::vector<std::size_t> order(starts.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::ranges::stable_sort(order, [&](std::size_t first, std::size_t second) {
        return keyAt(text_, starts[first]) < keyAt(text_, starts[second]);
    });
    scratch_.clear();
    for (const std::size_t i : order) {
        if (!scratch_.empty()) {
            scratch_.push_back(',');
        }
        scratch_.append(text_, starts[i], memberEnd(i) - starts[i]);
    }
    // Cuts back to just after the opening brace. Starts noted by enclosing objects lie before this
    // point, so they stay right.
    text_.resize(starts.front());
    text_.append(scratch_);
}

QByteArray JsonWriter::Take() {
    assert(depth_ == 0);
    QByteArray taken(text_.data(), static_cast<qsizetype>(text_.size()));
    text_.clear();
    return taken;
}

} // namespace tessarine::cli
