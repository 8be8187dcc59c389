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
constexpr std::uint32_t RunsOf8Bits = 1;
constexpr std::uint32_t RunsOf4Bits = 2;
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
    bool runLength = false; // the pixels are run-length coded, 8 or 4 bits each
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
    } else if ((compression == RunsOf8Bits && layout.bits == 8) ||
               (compression == RunsOf4Bits && layout.bits == 4)) {
        layout.runLength = true;
    } else {
        return std::nullopt; // embedded formats go whole to Qt's reader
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

// How far run-length coded pixels have been read: on to a row, to the code that ends the
// picture, or to the end of the file.
enum class RunEnd { Row, Picture, File };

// A place in run-length coded pixels: the offset of the next byte in the file and the pixel
// it starts at, its row counted in the order the file stores the rows.
struct RunPlace {
    off_t at = 0;
    int x = 0;
    int y = 0;
    RunEnd end = RunEnd::Row;
};

// Reads run-length coded pixels the way Qt's reader does: a run or a literal stretch stops at
// the row's end, a jump stays within the picture, and pixels that no code sets keep the
// colour of index 0.
class RunDecoder {
public:
    RunDecoder(std::FILE* file, const BmpLayout& layout, const RunPlace& place)
        : file_(file), layout_(layout), place_(place), width_(static_cast<int>(layout.width)),
          height_(static_cast<int>(layout.height)) {
        if (place_.end == RunEnd::Row && fseeko(file_, place_.at, SEEK_SET) != 0) {
            place_.end = RunEnd::File;
        }
    }

    // Reads on until the stored row end. When out is not null, the pixels of the stored rows
    // from first to end go to its rows, in that order or, when flipped, from the last.
    RunEnd Decode(int first, int end, PackedColor* out, bool flipped) {
        out_ = out;
        first_ = first;
        end_ = end;
        flipped_ = flipped;
        while (place_.end == RunEnd::Row && place_.y < end && place_.y < height_) {
            step();
        }
        if (place_.end == RunEnd::Row && place_.y >= height_) {
            place_.end = RunEnd::Picture;
        }
        if (place_.end == RunEnd::File && out_ != nullptr) {
            // What the file lacks is grey, from where it stops.
            for (int y = std::max(place_.y, first); y < end; ++y) {
                PackedColor* line = row(y);
                std::fill(line + (y == place_.y ? place_.x : 0), line + width_, MissingGrey);
            }
        }
        return place_.end;
    }

    [[nodiscard]] const RunPlace& Place() const { return place_; }

private:
    int get() {
        const int value = std::getc(file_);
        if (value < 0) {
            place_.end = RunEnd::File;
            return 0;
        }
        ++place_.at;
        return value;
    }

    PackedColor* row(int y) const {
        return out_ + static_cast<std::size_t>(flipped_ ? end_ - 1 - y : y - first_) *
                          static_cast<std::size_t>(width_);
    }

    int indexAt(const std::uint8_t* bytes, int pixel) const {
        if (layout_.bits == 8) {
            return bytes[pixel];
        }
        const std::uint8_t pair = bytes[pixel / 2];
        return pixel % 2 == 0 ? pair >> 4 : pair & 0x0F;
    }

    // count pixels at the current place, the i-th of index indexAt(bytes, i), or of the
    // byte bytes[0] repeated when repeated.
    void put(int count, const std::uint8_t* bytes, bool repeated) {
        const int shown = std::min(count, width_ - place_.x);
        if (out_ != nullptr && place_.y >= first_ && shown > 0) {
            PackedColor* line = row(place_.y) + place_.x;
            for (int i = 0; i < shown; ++i) {
                const int index = repeated ? indexAt(bytes, i % 2) : indexAt(bytes, i);
                line[i] = layout_.palette[static_cast<std::size_t>(index)];
            }
        }
        place_.x += std::max(shown, 0);
    }

    void step() {
        const int count = get();
        if (count != 0) {
            // A run: count pixels of one byte's index, or of its two indices in turn.
            std::array<std::uint8_t, 2> value{};
            value[0] = static_cast<std::uint8_t>(get());
            value[1] = value[0];
            if (place_.end == RunEnd::Row) {
                put(count, value.data(), true);
            }
            return;
        }
        const int code = get();
        if (place_.end != RunEnd::Row) {
            return;
        }
        switch (code) {
        case 0: // the row ends
            place_.x = 0;
            ++place_.y;
            return;
        case 1: // the picture ends
            place_.end = RunEnd::Picture;
            return;
        case 2: { // a jump right and down
            const int right = get();
            const int down = get();
            if (place_.end != RunEnd::Row) {
                return;
            }
            place_.x = std::min(place_.x + right, width_ - 1);
            place_.y = std::min(place_.y + down, height_ - 1);
            return;
        }
        default: { // code pixels as they are, padded to a whole number of 16-bit words
            const int bytes = layout_.bits == 8 ? code : (code + 1) / 2;
            std::array<std::uint8_t, 256> stored{};
            const auto got = std::fread(stored.data(), 1, static_cast<std::size_t>(bytes), file_);
            place_.at += static_cast<off_t>(got);
            if (got != static_cast<std::size_t>(bytes)) {
                place_.end = RunEnd::File;
                return;
            }
            put(code, stored.data(), false);
            if (bytes % 2 == 1) {
                get();
            }
            return;
        }
        }
    }

    std::FILE* file_;
    const BmpLayout& layout_;
    RunPlace place_;
    int width_;
    int height_;
    PackedColor* out_ = nullptr;
    int first_ = 0;
    int end_ = 0;
    bool flipped_ = false;
};

// Decodes a run-length coded BMP band by band from the top. Stored bottom up, the rows come
// from the file's end first: a first pass notes where each band of stored rows begins, and
// each band is then read from there.
BandOutcome readRunBands(std::FILE* file, const BmpLayout& layout, const BandReading& reading,
                         BandOutcome outcome) {
    const auto width = static_cast<std::size_t>(layout.width);
    const auto height = static_cast<int>(layout.height);
    const int bands = (height + BandRows - 1) / BandRows;
    const RunPlace start{static_cast<off_t>(layout.dataAt), 0, 0, RunEnd::Row};
    // The band of rows from top holds the stored rows from storedFirst(top) on, as many.
    const auto rowsFrom = [height](int top) { return std::min(BandRows, height - top); };
    const auto storedFirst = [height, &rowsFrom](int top) { return height - top - rowsFrom(top); };
    std::vector<RunPlace> places(static_cast<std::size_t>(bands));
    if (!layout.topDown) {
        RunDecoder scan(file, layout, start);
        for (int band = bands - 1; band >= 0; --band) {
            const int top = band * BandRows;
            places[static_cast<std::size_t>(band)] = scan.Place();
            scan.Decode(storedFirst(top), storedFirst(top) + rowsFrom(top), nullptr, false);
        }
    }
    std::optional<RunDecoder> onward;
    if (layout.topDown) {
        onward.emplace(file, layout, start);
    }
    std::vector<PackedColor> pixels(width * BandRows);
    for (int top = 0; top < height; top += BandRows) {
        if (reading.cancel != nullptr && reading.cancel->load()) {
            outcome.cancelled = true;
            return outcome;
        }
        const int rows = std::min(BandRows, height - top);
        // A band after the picture's end holds index 0 alone; one after the file's end, grey.
        const RunPlace& from =
            layout.topDown ? onward->Place() : places[static_cast<std::size_t>(top / BandRows)];
        if (from.end != RunEnd::Row && reading.uniform) {
            const bool lacking = from.end == RunEnd::File;
            outcome.endsEarly = outcome.endsEarly || lacking;
            if (!reading.uniform(top, rows, lacking ? MissingGrey : layout.palette[0])) {
                break;
            }
            continue;
        }
        std::fill_n(pixels.data(), width * static_cast<std::size_t>(rows), layout.palette[0]);
        RunEnd end = RunEnd::Row;
        if (layout.topDown) {
            end = onward->Decode(top, top + rows, pixels.data(), false);
        } else {
            // The stored rows of this band, read from where the first pass saw them begin,
            // the last of them first.
            RunDecoder decoder(file, layout, places[static_cast<std::size_t>(top / BandRows)]);
            end = decoder.Decode(storedFirst(top), storedFirst(top) + rows, pixels.data(), true);
        }
        if (end == RunEnd::File) {
            outcome.endsEarly = true;
        }
        const PixelView view{pixels.data(), static_cast<int>(width), rows,
                             static_cast<std::ptrdiff_t>(width)};
        if (!reading.band(top, view)) {
            break;
        }
    }
    return outcome;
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
    if (layout.runLength) {
        return readRunBands(file, layout, reading, outcome);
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
