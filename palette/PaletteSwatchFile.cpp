// Adobe's swatch exchange file (.ase), which Photoshop, Illustrator, InDesign and many
// colour tools read. Every number is big-endian:
//   "ASEF", version 1 and 0 (two 16-bit numbers), the number of blocks (32-bit);
//   then each block: its type (16-bit), the length of what follows (32-bit), and that:
//   - 0xC001, a group's start: the name;
//   - 0xC002, a group's end: nothing;
//   - 0x0001, a colour: the name, the colour model ("RGB ", "Gray", "CMYK", "LAB "), its
//     channels as 32-bit floats (RGB and Gray 0..1), and a 16-bit kind (global, spot,
//     normal).
//   A name is its length in UTF-16 code units with the closing zero (16-bit), then the
//   code units.
// Tessarine writes each palette as a group of its fifteen colours.

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "palette/Color.h"
#include "palette/PaletteFileReading.h"

namespace tessarine::palette::files {

namespace {

constexpr std::string_view Signature = "ASEF";
constexpr std::uint16_t MajorVersion = 1;
constexpr std::uint16_t MinorVersion = 0;
// Four bytes of signature, two version numbers of two bytes and a block count of four: 4 + 2 + 2 +
// 4 = 12.
constexpr std::size_t HeaderBytes = 12;
constexpr std::size_t BlockHeadBytes = 6;
constexpr std::uint16_t GroupStart = 0xC001;
constexpr std::uint16_t GroupEnd = 0xC002;
constexpr std::uint16_t ColourEntry = 0x0001;
constexpr std::uint16_t NormalColour = 2;
constexpr std::size_t ModelBytes = 4;
constexpr std::size_t FloatBytes = 4;
constexpr double ChannelScale = 255.0;
constexpr int LargestChannel = 255;

// Does no bounds check: the caller must know that width bytes, at most four, exist from at. The
// cast to unsigned char stops a byte such as 0xC0 from being sign-extended over the higher bits;
// the bytes C0 01 give 0xC001.
std::uint32_t readNumber(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

void appendNumber(std::string& bytes, std::uint32_t value, std::size_t width) {
    // Counts down from width - 1 to 0, so the highest byte goes first; testing before the
    // decrement lets the unsigned index stop at zero.
    for (std::size_t i = width; i-- > 0;) {
        bytes += static_cast<char>((value >> (8U * i)) & 0xFFU);
    }
}

// A name of ASCII letters as UTF-16 with its closing zero, its length first.
std::string nameBytes(const std::string& name) {
    std::string bytes;
    // "Palette 1" has nine letters, so the length written is 10 and the whole name takes 2 + 18 +
    // 2 = 22 bytes.
    appendNumber(bytes, static_cast<std::uint32_t>(name.size() + 1), 2);
    for (const char c : name) {
        appendNumber(bytes, static_cast<unsigned char>(c), 2);
    }
    appendNumber(bytes, 0, 2);
    return bytes;
}

// The length covers the body alone, without the six bytes of type and length, which is how the
// reader steps from block to block.
void appendBlock(std::string& file, std::uint16_t type, const std::string& body) {
    appendNumber(file, type, 2);
    appendNumber(file, static_cast<std::uint32_t>(body.size()), 4);
    file += body;
}

std::string floatText(float value) {
    char text[32] = {};
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    // to_chars writes no closing zero, so the end of the text must come from its result.
    return {std::begin(text), result.ptr};
}

// Walks the blocks in file order, using each length to find the next head. Read sets number_ and
// start_ before it examines a block, and place and fail use them to say where a colour or a
// problem lies. Read moves parsed_ out, so a reader serves for a single call.
class SwatchReader {
public:
    explicit SwatchReader(std::string_view bytes) : bytes_(bytes) {}

    ParsedColors Read() {
        // The size is tested first, so the fixed header fields at bytes 4 to 11 can be read
        // without further checks.
        if (bytes_.size() < HeaderBytes || !bytes_.starts_with(Signature)) {
            parsed_.problem = wholeFile("not an Adobe swatch exchange file: it does not begin "
                                        "with ASEF");
            return std::move(parsed_);
        }
        const std::uint32_t major = readNumber(bytes_, 4, 2);
        const std::uint32_t minor = readNumber(bytes_, 6, 2);
        // Only the major version decides; the minor one appears in the message but refuses
        // nothing.
        if (major != MajorVersion) {
            parsed_.problem =
                wholeFile("version " + std::to_string(major) + "." + std::to_string(minor) +
                          " of the swatch exchange format, which Tessarine does not read");
            return std::move(parsed_);
        }
        const std::uint32_t blocks = readNumber(bytes_, 8, 4);
        std::size_t at = HeaderBytes;
        for (std::uint32_t block = 1; block <= blocks; ++block) {
            number_ = static_cast<int>(std::min<std::uint32_t>(block, INT32_MAX));
            start_ = at;
            // at never passes the end of the file, so this subtraction cannot wrap. It also stops
            // a block count that is far too large at the first block that is not there.
            if (bytes_.size() - at < BlockHeadBytes) {
                return refused("the file ends before this block, the " + std::to_string(block) +
                               " of " + std::to_string(blocks) + " it announces");
            }
            const std::uint32_t type = readNumber(bytes_, at, 2);
            const std::uint32_t length = readNumber(bytes_, at + 2, 4);
            // Compares with what remains instead of adding length to at. In a file of 40 bytes
            // with a block at 12, 22 bytes remain after its head, so a length of 30 is refused.
            if (length > bytes_.size() - at - BlockHeadBytes) {
                return refused("the block is longer than the rest of the file");
            }
            if (type == ColourEntry && !readColour(bytes_.substr(at + BlockHeadBytes, length))) {
                return std::move(parsed_);
            }
            // Group starts and ends, and blocks of kinds Tessarine does not know, hold no
            // colour of their own.
            at += BlockHeadBytes + length;
        }
        // The end is numbered one past the last block, so 272 blocks end at 273. The count is
        // capped one below the largest int so that adding 1 cannot overflow.
        parsed_.end =
            place(static_cast<int>(std::min<std::uint32_t>(blocks, INT32_MAX - 1)) + 1, at);
        return std::move(parsed_);
    }

private:
    bool readColour(std::string_view body) {
        if (body.size() < 2) {
            return fail("the colour's name is cut short");
        }
        // The stored length counts code units with the closing zero, two bytes each. A length of
        // 10 gives 20 bytes, so the model starts at byte 22 and the channels at 26.
        const std::size_t nameLength = 2 * static_cast<std::size_t>(readNumber(body, 0, 2));
        if (body.size() - 2 < nameLength + ModelBytes) {
            return fail("the colour's name is cut short");
        }
        const std::string_view model = body.substr(2 + nameLength, ModelBytes);
        const std::size_t values = 2 + nameLength + ModelBytes;
        std::size_t channels = 0;
        if (model == "RGB ") {
            channels = 3;
        } else if (model == "Gray") {
            channels = 1;
        } else if (model == "CMYK" || model == "LAB ") {
            const std::string name = model == "CMYK" ? "CMYK" : "Lab";
            return fail("a " + name + " colour; Tessarine reads RGB and Gray colours");
        } else {
            return fail("an unknown colour model");
        }
        // Asks only for the channels; the kind after them is never read, so a body that ends
        // before it is still accepted.
        if (body.size() - values < channels * FloatBytes) {
            return fail("the colour's channels are cut short");
        }
        int levels[3] = {};
        for (std::size_t i = 0; i < channels; ++i) {
            const auto value = std::bit_cast<float>(readNumber(body, values + i * FloatBytes, 4));
            // Rounding absorbs the small error of a float: 128 is written as 128 / 255 and comes
            // back within a hair of 128. As the range is tested after rounding, 1.001 still passes
            // as 255, while 1.002 becomes 256 and is refused.
            const double scaled = std::round(static_cast<double>(value) * ChannelScale);
            // The finite test is needed for NaN, for which both comparisons are false, and it
            // keeps the cast to int below defined.
            if (!std::isfinite(value) || scaled < 0 || scaled > LargestChannel) {
                return fail("the channel " + floatText(value) + " is out of range 0 to 1");
            }
            levels[i] = static_cast<int>(scaled);
        }
        if (channels == 1) {
            // Gray becomes a colour with three equal channels.
            levels[1] = levels[2] = levels[0];
        }
        parsed_.colors.push_back(RGBPack(static_cast<std::int16_t>(levels[0]),
                                         static_cast<std::int16_t>(levels[1]),
                                         static_cast<std::int16_t>(levels[2])));
        parsed_.places.push_back(place(number_, start_));
        return true;
    }

    static PaletteFileProblem place(int block, std::size_t byte) {
        return {.place = PaletteFileProblem::Place::Block,
                .number = block,
                .byte = static_cast<std::int64_t>(byte),
                .reason = {}};
    }

    // Clears the colours already read, so a refused file yields none, and places the problem at
    // the current block's number and first byte.
    bool fail(std::string reason) {
        parsed_.colors.clear();
        parsed_.places.clear();
        parsed_.problem = place(number_, start_);
        parsed_.problem->reason = std::move(reason);
        return false;
    }

    ParsedColors refused(std::string reason) {
        fail(std::move(reason));
        return std::move(parsed_);
    }

    std::string_view bytes_;
    // Counts every block from 1, group starts and ends included: in a file written below, the
    // first colour of palette 1 is block 2.
    int number_ = 0;
    std::size_t start_ = 0;
    ParsedColors parsed_;
};

} // namespace

ParsedColors ParseSwatchExchange(std::string_view bytes) {
    // The colours come back as one flat list in file order; group boundaries leave no trace in it.
    return SwatchReader(bytes).Read();
}

std::string WriteSwatchExchange(const PaletteTable& table) {
    constexpr int BlocksPerPalette = ColorsPerPalette + 2;
    std::string file(Signature);
    appendNumber(file, MajorVersion, 2);
    appendNumber(file, MinorVersion, 2);
    // The count comes before the blocks, so it is worked out ahead: 16 * (15 + 2) = 272. It must
    // match what the loops below append.
    appendNumber(file, PaletteCount * BlocksPerPalette, 4);
    for (int p = 1; p <= PaletteCount; ++p) {
        appendBlock(file, GroupStart, nameBytes("Palette " + std::to_string(p)));
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            // The model name is always four bytes, hence the space after RGB.
            std::string body = nameBytes(ColorName(p, k)) + "RGB ";
            const Channels channels = RGBSplit(table(p, k));
            // The order red, green, blue is the one in which readColour fills its levels.
            for (const double channel : {channels.red, channels.green, channels.blue}) {
                const auto value = static_cast<float>(channel / ChannelScale);
                appendNumber(body, std::bit_cast<std::uint32_t>(value), 4);
            }
            appendNumber(body, NormalColour, 2);
            appendBlock(file, ColourEntry, body);
        }
        // A group's end has an empty body, so its length is 0 and the next block's head follows at
        // once.
        appendBlock(file, GroupEnd, {});
    }
    return file;
}

} // namespace tessarine::palette::files
