// The JSON palette file: a list of sixteen palettes, each a list of fifteen [r, g, b], one
// palette to a line. The reader takes any JSON spacing, and also a plain list of colours
// (one palette's fifteen), but only lists and whole numbers: it is a reader of this one
// shape, which can name the line of every element, not of JSON at large.

#include <charconv>
#include <string>
#include <string_view>

#include "palette/Color.h"
#include "palette/PaletteFileReading.h"

namespace tessarine::palette::files {

namespace {

constexpr int LargestChannel = 255;
constexpr std::size_t ChannelDigits = 3;
constexpr std::size_t LongestQuote = 12;

// Reads the text in one pass, with position_ and line_ moving forward together. The methods that
// parse return false once fail has stored the problem, and each caller passes that false straight
// up, so the first problem found is the one reported. Read moves parsed_ out, so a reader serves
// for a single call.
class ShapeReader {
public:
    explicit ShapeReader(std::string_view text) : text_(text) {}

    ParsedColors Read() {
        skipSpace();
        if (atEnd()) {
            return refused("the file is empty");
        }
        if (!take('[')) {
            return refused("expected [ to begin the list of palettes");
        }
        // Three brackets open a list of palettes; two, a plain list of colours.
        skipSpace();
        // The outer bracket is already taken here, so two more in a row mean palettes: "[[[1" goes
        // to readPalettes and "[[1" to readColours. Looking ahead consumes nothing, so either
        // method starts at the same character. An empty "[]" goes to readColours and gives no
        // colours without a problem.
        const bool palettes = peek() == '[' && peekPast() == '[';
        const bool read = palettes ? readPalettes() : readColours(0);
        if (!read) {
            return std::move(parsed_);
        }
        // Taken before the trailing space is skipped, so the end is the line of the closing
        // bracket and not that of a later blank line.
        parsed_.end = atLine(line_);
        skipSpace();
        if (!atEnd()) {
            fail("unexpected text after the closing ]");
            return std::move(parsed_);
        }
        return std::move(parsed_);
    }

private:
    bool readPalettes() {
        int palette = 0;
        while (true) {
            skipSpace();
            if (!take('[')) {
                return fail("expected [ to begin palette " + std::to_string(palette + 1));
            }
            ++palette;
            // The colours of all palettes collect in one list, so a palette's own count is the
            // growth since this point: for palette 3 it is 45 - 30 = 15.
            const std::size_t before = parsed_.colors.size();
            if (!readColours(palette)) {
                return false;
            }
            const std::size_t count = parsed_.colors.size() - before;
            if (count != static_cast<std::size_t>(ColorsPerPalette)) {
                return fail("palette " + std::to_string(palette) + " has " + std::to_string(count) +
                            " colours; a palette has 15");
            }
            skipSpace();
            if (take(']')) {
                return true;
            }
            if (!take(',')) {
                return fail("expected , or ] after palette " + std::to_string(palette));
            }
        }
    }

    // The colours of one list, up to and with its closing bracket; the opening one is read.
    bool readColours(int palette) {
        skipSpace();
        if (take(']')) {
            return true;
        }
        while (true) {
            skipSpace();
            // Kept before the colour is read, because a colour may spread over several lines and
            // its place is the line where it begins.
            const int line = line_;
            RGBValue colour = 0;
            if (!readColour(colour)) {
                return false;
            }
            parsed_.colors.push_back(colour);
            parsed_.places.push_back(atLine(line));
            skipSpace();
            if (take(']')) {
                return true;
            }
            // After a comma the loop demands another colour, so a trailing comma as in "[[1, 2,
            // 3],]" is refused by readColour.
            if (!take(',')) {
                return fail(palette == 0 ? std::string("expected , or ] after a colour")
                                         : "expected , or ] after a colour of palette " +
                                               std::to_string(palette));
            }
        }
    }

    bool readColour(RGBValue& colour) {
        constexpr std::string_view Shape = "expected a colour [r, g, b] of three whole numbers";
        if (!take('[')) {
            return fail(std::string(Shape));
        }
        int channels[3] = {};
        for (int i = 0; i < 3; ++i) {
            skipSpace();
            if (i > 0 && !take(',')) {
                return fail(std::string(Shape));
            }
            skipSpace();
            if (!readChannel(channels[i])) {
                return false;
            }
        }
        skipSpace();
        if (!take(']')) {
            return fail(std::string(Shape));
        }
        // The channels are each known to be 0 to 255 here, so the narrowing casts lose nothing.
        colour =
            RGBPack(static_cast<std::int16_t>(channels[0]), static_cast<std::int16_t>(channels[1]),
                    static_cast<std::int16_t>(channels[2]));
        return true;
    }

    bool readChannel(int& channel) {
        const std::size_t start = position_;
        // Takes the whole run of number-like characters, signs, points and exponents included, so
        // that a message can quote "1.5" or "1e3" entire instead of stopping at its first digit.
        while (!atEnd() && isNumberCharacter(text_[position_])) {
            ++position_;
        }
        const std::string_view word = text_.substr(start, position_ - start);
        if (word.empty()) {
            return fail("expected a whole number 0 to 255");
        }
        const bool digits = word.find_first_not_of("0123456789") == std::string_view::npos;
        // The size test keeps a lone "-" from counting as a negative number, since the search from
        // index 1 would find nothing wrong with it.
        const bool negative = word.size() > 1 && word.front() == '-' &&
                              word.find_first_not_of("0123456789", 1) == std::string_view::npos;
        // Long numbers are refused by their length before any conversion, so from_chars below gets
        // at most three digits and cannot overflow an int.
        if (negative || (digits && word.size() > ChannelDigits)) {
            return fail(quoted(word) + " is out of range; a channel is 0 to 255");
        }
        // JSON allows no leading zeros, so "007" is refused while "0" passes.
        if (!digits || (word.size() > 1 && word.front() == '0')) {
            return fail(quoted(word) + " is not a whole number 0 to 255");
        }
        std::from_chars(word.data(), word.data() + word.size(), channel);
        // Only 256 to 999 can still be too large at this point.
        if (channel > LargestChannel) {
            return fail(quoted(word) + " is out of range; a channel is 0 to 255");
        }
        return true;
    }

    static bool isNumberCharacter(char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    }

    static std::string quoted(std::string_view word) {
        return word.size() > LongestQuote ? std::string(word.substr(0, LongestQuote)) + "..."
                                          : std::string(word);
    }

    // The one place that advances line_, so line ends must be passed here and nowhere else. Only
    // the line feed counts, which makes a carriage return and line feed pair one line.
    void skipSpace() {
        while (!atEnd()) {
            const char c = text_[position_];
            if (c == '\n') {
                ++line_;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++position_;
        }
    }

    [[nodiscard]] bool atEnd() const { return position_ >= text_.size(); }
    // The zero at the end of the text matches none of the characters that take is asked for, so
    // take needs no end test of its own.
    [[nodiscard]] char peek() const { return atEnd() ? '\0' : text_[position_]; }

    // The first character after the next one and the spaces that follow it.
    [[nodiscard]] char peekPast() const {
        std::size_t at = position_ + 1;
        while (at < text_.size() &&
               (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\r' || text_[at] == '\n')) {
            ++at;
        }
        return at < text_.size() ? text_[at] : '\0';
    }

    // Moves on only when the character matches, so a caller can try ] and then a comma at the same
    // position.
    bool take(char c) {
        if (peek() != c) {
            return false;
        }
        ++position_;
        return true;
    }

    // Drops the colours read so far, so a refused file never yields part of its palettes. The
    // problem gets the line reached by then, and the false result lets callers write "return
    // fail(...)".
    bool fail(std::string reason) {
        parsed_.colors.clear();
        parsed_.places.clear();
        parsed_.problem = atLine(line_, std::move(reason));
        return false;
    }

    ParsedColors refused(std::string reason) {
        fail(std::move(reason));
        return std::move(parsed_);
    }

    // A view, not a copy: the bytes must outlive the reader.
    std::string_view text_;
    std::size_t position_ = 0;
    int line_ = 1;
    ParsedColors parsed_;
};

} // namespace

ParsedColors ParseJson(std::string_view bytes) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    // Without this the mark would stand where the first [ is expected, and the file would be
    // refused.
    if (bytes.starts_with(ByteOrderMark)) {
        bytes.remove_prefix(ByteOrderMark.size());
    }
    return ShapeReader(bytes).Read();
}

std::string WriteJson(const PaletteTable& table) {
    std::string text = "[\n";
    for (int p = 1; p <= PaletteCount; ++p) {
        text += "  [";
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            const Channels channels = RGBSplit(table(p, k));
            text += k > 1 ? ", [" : "[";
            // The casts pick the whole-number to_string; a floating-point one would add decimals,
            // which readChannel refuses.
            text += std::to_string(static_cast<int>(channels.red)) + ", " +
                    std::to_string(static_cast<int>(channels.green)) + ", " +
                    std::to_string(static_cast<int>(channels.blue)) + "]";
        }
        // The last palette gets no comma, since neither JSON nor the reader above accepts one
        // before the closing bracket.
        text += p < PaletteCount ? "],\n" : "]\n";
    }
    text += "]\n";
    return text;
}

} // namespace tessarine::palette::files
