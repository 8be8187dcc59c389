#include "picture/qt/BmpBands.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tessarine::picture::detail {

namespace {

constexpr int FileHeaderBytes = 14;
constexpr std::uint32_t CoreHeaderBytes = 12;
constexpr std::uint32_t InfoHeaderBytes = 40;
constexpr std::uint32_t PlainPixels = 0;
constexpr std::uint32_t MaskedPixels = 3;
constexpr std::int64_t LargestSide = 65535;
constexpr int ChannelMax = 255;

std::uint32_t number(const std::uint8_t* bytes, int length) {
    std::uint32_t value = 0;
    for (int i = length - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// One channel under a bit mask, brought to 8 bits the way the program has always read
// such pictures: fewer bits are stepped up (five bits give 0, 8, ..., 248), more are cut.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    static Channel of(std::uint32_t mask) {
        Channel channel;
        channel.mask = mask;
        if (mask != 0) {
            channel.shift = std::countr_zero(mask);
            channel.bits = std::bit_width(mask >> channel.shift);
        }
        return channel;
    }
    [[nodiscard]] int from(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & mask) >> shift;
        if (bits == 0) {
            return 0;
        }
        if (bits >= 8) {
            return static_cast<int>(value >> (bits - 8));
        }
        return static_cast<int>(value * (256u >> bits));
    }
};

struct BmpLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t dataAt = 0;
    std::int64_t stride = 0;
    std::vector<PackedColor> palette;
    Channel red, green, blue, alpha;
    bool hasAlpha = false;
};

std::optional<BmpLayout> readLayout(std::FILE* file) {
    std::array<std::uint8_t, FileHeaderBytes + 4> head{};
    if (std::fread(head.data(), 1, head.size(), file) != head.size() || head[0] != 'B' ||
        head[1] != 'M') {
        return std::nullopt;
    }
    BmpLayout layout;
    layout.dataAt = number(head.data() + 10, 4);
    const std::uint32_t headerBytes = number(head.data() + FileHeaderBytes, 4);
    if (headerBytes != CoreHeaderBytes && (headerBytes < InfoHeaderBytes || headerBytes > 1024)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> header(headerBytes);
    std::copy(head.begin() + FileHeaderBytes, head.end(), header.begin());
    if (std::fread(header.data() + 4, 1, headerBytes - 4, file) != headerBytes - 4) {
        return std::nullopt;
    }
    std::uint32_t compression = PlainPixels;
    std::uint32_t colorsUsed = 0;
    int paletteEntryBytes = 4;
    if (headerBytes == CoreHeaderBytes) {
        layout.width = number(header.data() + 4, 2);
        layout.height = number(header.data() + 6, 2);
        layout.bits = static_cast<int>(number(header.data() + 10, 2));
        paletteEntryBytes = 3;
    } else {
        layout.width = static_cast<std::int32_t>(number(header.data() + 4, 4));
        const auto height = static_cast<std::int32_t>(number(header.data() + 8, 4));
        layout.topDown = height < 0;
        layout.height = std::abs(std::int64_t{height});
        layout.bits = static_cast<int>(number(header.data() + 14, 2));
        compression = number(header.data() + 16, 4);
        colorsUsed = number(header.data() + 32, 4);
    }
    if (layout.width <= 0 || layout.height <= 0 || layout.width > LargestSide ||
        layout.height > LargestSide) {
        return std::nullopt;
    }
    const std::array<int, 6> known = {1, 4, 8, 16, 24, 32};
    if (std::find(known.begin(), known.end(), layout.bits) == known.end()) {
        return std::nullopt;
    }
    if (compression == MaskedPixels && (layout.bits == 16 || layout.bits == 32)) {
        std::array<std::uint8_t, 16> masks{};
        if (headerBytes >= InfoHeaderBytes + 16) {
            std::copy_n(header.begin() + InfoHeaderBytes, 16, masks.begin());
        } else if (std::fread(masks.data(), 1, 12, file) != 12) {
            return std::nullopt;
        }
        layout.red = Channel::of(number(masks.data(), 4));
        layout.green = Channel::of(number(masks.data() + 4, 4));
        layout.blue = Channel::of(number(masks.data() + 8, 4));
        layout.alpha = Channel::of(number(masks.data() + 12, 4));
        layout.hasAlpha = layout.alpha.mask != 0;
    } else if (compression == PlainPixels) {
        if (layout.bits == 16) {
            layout.red = Channel::of(0x7C00);
            layout.green = Channel::of(0x03E0);
            layout.blue = Channel::of(0x001F);
        } else if (layout.bits >= 24) {
            layout.red = Channel::of(0xFF0000);
            layout.green = Channel::of(0x00FF00);
            layout.blue = Channel::of(0x0000FF);
        }
    } else {
        return std::nullopt; // run-length and embedded formats go whole to Qt's reader
    }
    if (layout.bits <= 8) {
        const std::uint32_t entries =
            colorsUsed == 0 ? (1u << layout.bits) : std::min(colorsUsed, 1u << layout.bits);
        std::vector<std::uint8_t> table(static_cast<std::size_t>(entries) * paletteEntryBytes);
        if (std::fread(table.data(), 1, table.size(), file) != table.size()) {
            return std::nullopt;
        }
        layout.palette.assign(std::size_t{1} << layout.bits, PackColor(0, 0, 0));
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint8_t* entry =
                table.data() + i * static_cast<std::size_t>(paletteEntryBytes);
            layout.palette[i] = PackColor(entry[2], entry[1], entry[0]);
        }
    }
    layout.stride = (layout.width * layout.bits + 31) / 32 * 4;
    return layout;
}

PackedColor pixelAt(const BmpLayout& layout, const std::uint8_t* row, std::int64_t x) {
    switch (layout.bits) {
    case 1:
    case 4:
    case 8: {
        const std::int64_t bit = x * layout.bits;
        const int shift = 8 - layout.bits - static_cast<int>(bit % 8);
        const int index = (row[bit / 8] >> shift) & ((1 << layout.bits) - 1);
        return layout.palette[static_cast<std::size_t>(index)];
    }
    default: {
        const int bytes = layout.bits / 8;
        const std::uint32_t value = number(row + x * bytes, bytes);
        const int alpha = layout.hasAlpha ? layout.alpha.from(value) : ChannelMax;
        return PackColor(layout.red.from(value), layout.green.from(value), layout.blue.from(value),
                         alpha);
    }
    }
}

} // namespace

bool IsBandedBmp(std::FILE* file) {
    const bool banded = readLayout(file).has_value();
    std::rewind(file);
    return banded;
}

BandOutcome ReadBmpBands(std::FILE* file, const BandReading& reading) {
    BandOutcome outcome;
    const std::optional<BmpLayout> found = readLayout(file);
    if (!found) {
        outcome.problem = PictureProblem::Damaged;
        return outcome;
    }
    const BmpLayout& layout = *found;
    outcome.claimed = QSize(static_cast<int>(layout.width), static_cast<int>(layout.height));
    BandHeader header;
    header.stored = outcome.claimed;
    header.hasAlpha = layout.hasAlpha;
    if (reading.header(header) == 0) {
        return outcome;
    }
    const auto width = static_cast<std::size_t>(layout.width);
    const auto height = static_cast<int>(layout.height);
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(layout.stride) * BandRows);
    std::vector<PackedColor> pixels(width * BandRows);
    for (int top = 0; top < height; top += BandRows) {
        if (reading.cancel != nullptr && reading.cancel->load()) {
            outcome.cancelled = true;
            return outcome;
        }
        const int rows = std::min(BandRows, height - top);
        // The band's rows lie together in the file, in reverse order when stored bottom up.
        const std::int64_t firstStored = layout.topDown ? top : height - top - rows;
        const std::size_t wanted = static_cast<std::size_t>(layout.stride) * rows;
        std::size_t got = 0;
        if (fseeko(file, static_cast<off_t>(layout.dataAt + firstStored * layout.stride),
                   SEEK_SET) == 0) {
            got = std::fread(stored.data(), 1, wanted, file);
        }
        for (int row = 0; row < rows; ++row) {
            const int storedRow = layout.topDown ? row : rows - 1 - row;
            PackedColor* out = pixels.data() + static_cast<std::size_t>(row) * width;
            if (static_cast<std::size_t>((storedRow + 1) * layout.stride) > got) {
                std::fill_n(out, width, MissingGrey);
                outcome.endsEarly = true;
                continue;
            }
            const std::uint8_t* in = stored.data() + storedRow * layout.stride;
            for (std::size_t x = 0; x < width; ++x) {
                out[x] = pixelAt(layout, in, static_cast<std::int64_t>(x));
            }
        }
        const PixelView view{pixels.data(), static_cast<int>(width), rows,
                             static_cast<std::ptrdiff_t>(width)};
        if (!reading.band(top, view)) {
            break;
        }
    }
    return outcome;
}

} // namespace tessarine::picture::detail
