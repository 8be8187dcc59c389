// The three line-based palette formats: GIMP's (.gpl), plain hex codes (.hex) and Paint Shop
// Pro's (.pal). Lines end in a line feed, optionally after a carriage return; a file may
// start with the UTF-8 byte order mark.

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "palette/Color.h"
#include "palette/PaletteFileReading.h"

namespace tessarine::palette::files {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view GimpSignature = "GIMP Palette";
constexpr std::string_view JascSignature = "JASC-PAL";
constexpr std::string_view JascVersion = "0100";
constexpr int LargestChannel = 255;
// A channel has at most three digits; a longer number is out of range whatever it says.
constexpr std::size_t ChannelDigits = 3;
constexpr std::size_t HexDigits = 6;
// A count of colours longer than this is refused before it could overflow.
constexpr std::size_t CountDigits = 6;
constexpr char DeleteCharacter = 0x7F;
constexpr std::string_view ThreeNumbers = "expected three whole numbers: red, green and blue";

struct Line {
    int number = 0;
    std::string_view text;
};

std::string_view withoutByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(ByteOrderMark)) {
        bytes.remove_prefix(ByteOrderMark.size());
    }
    return bytes;
}

// The lines of the file, numbered from 1, without their line ends. A line feed that ends
// the file ends its last line; it starts no empty one.
std::vector<Line> splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    int number = 1;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view text = bytes.substr(0, end);
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        lines.push_back({number++, text});
        if (end == std::string_view::npos) {
            break;
        }
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The next word of text (blank-separated), removed from it.
std::string_view nextWord(std::string_view& text) {
    text = trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) {
        ++end;
    }
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

bool allDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A word that is a whole number but not a channel, as the message quotes it: a long
// number is cut short.
std::string quoted(std::string_view word) {
    constexpr std::size_t Longest = 12;
    return word.size() > Longest ? std::string(word.substr(0, Longest)) + "..." : std::string(word);
}

std::string outOfRange(std::string_view word) {
    return quoted(word) + " is out of range; a channel is 0 to 255";
}

// Three channels from the front of text, which keeps what follows them. The reason is
// empty when they were read.
std::string readChannels(std::string_view& text, RGBValue& colour) {
    std::array<int, 3> channels{};
    for (int& channel : channels) {
        const std::string_view word = nextWord(text);
        const bool negative = word.starts_with('-') && allDigits(word.substr(1));
        if (negative) {
            return outOfRange(word);
        }
        if (!allDigits(word)) {
            return std::string(ThreeNumbers);
        }
        if (word.size() > ChannelDigits) {
            return outOfRange(word);
        }
        std::from_chars(word.data(), word.data() + word.size(), channel);
        if (channel > LargestChannel) {
            return outOfRange(word);
        }
    }
    colour = RGBPack(static_cast<std::int16_t>(channels[0]), static_cast<std::int16_t>(channels[1]),
                     static_cast<std::int16_t>(channels[2]));
    return {};
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void addColour(ParsedColors& parsed, RGBValue colour, int line) {
    parsed.colors.push_back(colour);
    parsed.places.push_back(atLine(line));
}

ParsedColors refused(PaletteFileProblem problem) {
    ParsedColors parsed;
    parsed.problem = std::move(problem);
    return parsed;
}

// The place after the last line, where a file that has too few colours ends.
PaletteFileProblem endOf(const std::vector<Line>& lines) {
    return atLine(lines.empty() ? 1 : lines.back().number);
}

std::string threeColumns(RGBValue colour, char between, int width) {
    const Channels channels = RGBSplit(colour);
    std::string text;
    for (const double channel : {channels.red, channels.green, channels.blue}) {
        std::string number = std::to_string(static_cast<int>(channel));
        if (!text.empty()) {
            text += between;
        }
        if (static_cast<int>(number.size()) < width) {
            text.append(static_cast<std::size_t>(width) - number.size(), ' ');
        }
        text += number;
    }
    return text;
}

} // namespace

std::optional<PaletteFileProblem> FindBinaryLine(std::string_view bytes) {
    int line = 1;
    for (const char c : bytes) {
        if (c == '\n') {
            ++line;
        } else if ((c >= 0 && c < ' ' && c != '\t' && c != '\r') || c == DeleteCharacter) {
            return atLine(line, "binary data, not the text of a palette file");
        }
    }
    return std::nullopt;
}

std::string ColorName(int palette, int colour) {
    return "palette " + std::to_string(palette) + " colour " + std::to_string(colour);
}

ParsedColors ParseGimp(std::string_view bytes) {
    const std::vector<Line> lines = splitLines(withoutByteOrderMark(bytes));
    if (lines.empty() || trimmed(lines.front().text) != GimpSignature) {
        return refused(atLine(1, "expected \"GIMP Palette\" as the first line"));
    }
    ParsedColors parsed;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        std::string_view text = trimmed(line.text);
        // Blank lines, comments and the header's "Name:" and "Columns:" carry no colour.
        if (text.empty() || text.starts_with('#') || text.starts_with("Name:") ||
            text.starts_with("Columns:")) {
            continue;
        }
        RGBValue colour = 0;
        if (std::string reason = readChannels(text, colour); !reason.empty()) {
            return refused(atLine(line.number, std::move(reason)));
        }
        // Whatever follows the channels is the colour's name, which Tessarine's palettes
        // do not keep.
        addColour(parsed, colour, line.number);
    }
    parsed.end = endOf(lines);
    return parsed;
}

ParsedColors ParseHex(std::string_view bytes) {
    const std::vector<Line> lines = splitLines(withoutByteOrderMark(bytes));
    ParsedColors parsed;
    for (const Line& line : lines) {
        std::string_view text = trimmed(line.text);
        if (text.empty()) {
            continue;
        }
        if (text.starts_with('#')) {
            text.remove_prefix(1);
        }
        int value = 0;
        bool valid = text.size() == HexDigits;
        for (std::size_t i = 0; valid && i < HexDigits; ++i) {
            const int digit = hexValue(text[i]);
            valid = digit >= 0;
            value = value * 16 + digit;
        }
        if (!valid) {
            return refused(atLine(line.number, "expected six hex digits, RRGGBB"));
        }
        // RRGGBB puts red first; an RGBValue keeps red in its lowest byte.
        const int red = value >> 16;
        const int green = (value >> 8) & 0xFF;
        const int blue = value & 0xFF;
        addColour(parsed,
                  RGBPack(static_cast<std::int16_t>(red), static_cast<std::int16_t>(green),
                          static_cast<std::int16_t>(blue)),
                  line.number);
    }
    parsed.end = endOf(lines);
    return parsed;
}

ParsedColors ParseJasc(std::string_view bytes) {
    const std::vector<Line> lines = splitLines(withoutByteOrderMark(bytes));
    if (lines.empty() || trimmed(lines[0].text) != JascSignature) {
        return refused(atLine(1, "expected \"JASC-PAL\" as the first line"));
    }
    if (lines.size() < 2 || trimmed(lines[1].text) != JascVersion) {
        return refused(atLine(2, "expected the version 0100"));
    }
    const std::string_view countText =
        lines.size() < 3 ? std::string_view() : trimmed(lines[2].text);
    if (!allDigits(countText) || countText.size() > CountDigits) {
        return refused(atLine(3, "expected the number of colours"));
    }
    std::size_t declared = 0;
    std::from_chars(countText.data(), countText.data() + countText.size(), declared);

    ParsedColors parsed;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const Line& line = lines[i];
        std::string_view text = trimmed(line.text);
        if (text.empty()) {
            continue;
        }
        if (parsed.colors.size() == declared) {
            return refused(atLine(line.number, "more colours than the " + std::to_string(declared) +
                                                   " of line 3"));
        }
        RGBValue colour = 0;
        std::string reason = readChannels(text, colour);
        if (reason.empty() && !trimmed(text).empty()) {
            reason = std::string(ThreeNumbers);
        }
        if (!reason.empty()) {
            return refused(atLine(line.number, std::move(reason)));
        }
        addColour(parsed, colour, line.number);
    }
    parsed.end = endOf(lines);
    if (parsed.colors.size() < declared) {
        return refused(atLine(parsed.end.number,
                              "the file ends after " + std::to_string(parsed.colors.size()) +
                                  " colours; line 3 gives " + std::to_string(declared)));
    }
    return parsed;
}

std::string WriteGimp(const PaletteTable& table) {
    // GIMP's own layout: channels right-aligned in three places, a tab, the name. Fifteen
    // columns show each palette as one row in GIMP's palette editor.
    std::string text = "GIMP Palette\nName: Tessarine\nColumns: 15\n#\n";
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            text += threeColumns(table(p, k), ' ', 3) + '\t' + ColorName(p, k) + '\n';
        }
    }
    return text;
}

std::string WriteHex(const PaletteTable& table) {
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string text;
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            const Channels channels = RGBSplit(table(p, k));
            for (const double channel : {channels.red, channels.green, channels.blue}) {
                const auto value = static_cast<std::size_t>(channel);
                text += Digits[value / 16];
                text += Digits[value % 16];
            }
            text += '\n';
        }
    }
    return text;
}

std::string WriteJasc(const PaletteTable& table) {
    // Paint Shop Pro wrote its palettes with carriage returns; readers of the format
    // expect them.
    std::string text =
        "JASC-PAL\r\n0100\r\n" + std::to_string(PaletteCount * ColorsPerPalette) + "\r\n";
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            text += threeColumns(table(p, k), ' ', 0) + "\r\n";
        }
    }
    return text;
}

} // namespace tessarine::palette::files
