#include "picture/qt/GifBands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace tessarine::picture::detail {

namespace {

// The largest side read, as for a JPEG. A GIF's header can claim up to 65535 a side, a
// favourite of forged headers, and such a claim is refused as too large, as it always was.
constexpr std::int64_t LargestSide = 65500;
constexpr int LargestCodeBits = 12;
constexpr int TableSize = 1 << LargestCodeBits;
constexpr int LargestMinimumCodeBits = 11;
// What the colour table gives past its end, and what a transparent index keeps of its colour.
constexpr PackedColor Transparent = 0x00FFFFFFu;
constexpr int ScreenBytes = 7;
constexpr int DescriptorBytes = 9;
constexpr int ImageBlock = 0x2C;
constexpr int ExtensionBlock = 0x21;
constexpr int GraphicControl = 0xF9;
constexpr int Passes = 4;

int word(const std::uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8);
}

// The bytes of the image data's sub-blocks, read from the file at an offset of their own,
// so that several readers can go through one file side by side.
class DataBytes {
public:
    DataBytes(std::FILE* file, off_t at) : file_(file), next_(at) {}

    // The next data byte, or -1 where the data ends: at the empty sub-block that closes it,
    // or where the file ends (then truncated() is true).
    int byte() {
        while (blockLeft_ == 0) {
            if (closed_) {
                return -1;
            }
            const int size = raw();
            if (size <= 0) {
                closed_ = true;
                return -1;
            }
            blockLeft_ = size;
        }
        const int value = raw();
        if (value < 0) {
            closed_ = true;
            return -1;
        }
        --blockLeft_;
        return value;
    }
    [[nodiscard]] bool truncated() const { return truncated_; }

private:
    int raw() {
        if (at_ == have_) {
            at_ = 0;
            have_ = 0;
            if (fseeko(file_, next_, SEEK_SET) == 0) {
                have_ = static_cast<int>(std::fread(buffer_.data(), 1, buffer_.size(), file_));
            }
            next_ += have_;
            if (have_ == 0) {
                truncated_ = true;
                return -1;
            }
        }
        return buffer_[static_cast<std::size_t>(at_++)];
    }

    std::FILE* file_;
    off_t next_;
    std::array<std::uint8_t, 4096> buffer_{};
    int have_ = 0;
    int at_ = 0;
    int blockLeft_ = 0;
    bool closed_ = false;
    bool truncated_ = false;
};

// The LZW decoder of GIF pictures. It can pass over pixels without making them, counting
// each code by the length of its string, and it is copied whole to start a second reader
// where the first one stands.
class LzwReader {
public:
    enum class Stop { None, End, Broken };

    LzwReader(std::FILE* file, off_t dataAt, int minimumBits)
        : in_(file, dataAt), minimumBits_(minimumBits), clear_(1 << minimumBits), end_(clear_ + 1) {
        for (int code = 0; code < clear_; ++code) {
            const auto index = static_cast<std::size_t>(code);
            suffix_[index] = static_cast<std::uint8_t>(code);
            first_[index] = static_cast<std::uint8_t>(code);
            length_[index] = 1;
        }
        restart();
    }

    // Makes up to count colour indices into out, or passes over them when out is null;
    // returns how many there were before the data stopped.
    std::int64_t Take(std::uint8_t* out, std::int64_t count) {
        std::int64_t made = 0;
        while (made < count) {
            if (left_ == 0) {
                if (!nextString()) {
                    break;
                }
                left_ = length_[static_cast<std::size_t>(current_)];
                spelled_ = false;
            }
            const std::int64_t now = std::min<std::int64_t>(left_, count - made);
            if (out != nullptr) {
                if (!spelled_) {
                    spell();
                }
                const int length = length_[static_cast<std::size_t>(current_)];
                std::copy_n(spelling_.begin() + (length - left_), now, out + made);
            }
            left_ -= static_cast<int>(now);
            made += now;
        }
        return made;
    }

    [[nodiscard]] Stop Stopped() const { return stop_; }
    // The data has stopped and every index before it is taken.
    [[nodiscard]] bool Exhausted() const { return stop_ != Stop::None && left_ == 0; }
    [[nodiscard]] bool Truncated() const { return in_.truncated(); }

private:
    void restart() {
        codeBits_ = minimumBits_ + 1;
        nextCode_ = clear_ + 2;
        previous_ = -1;
    }

    int code() {
        while (bitCount_ < codeBits_) {
            const int value = in_.byte();
            if (value < 0) {
                return -1;
            }
            bits_ |= static_cast<std::uint32_t>(value) << bitCount_;
            bitCount_ += 8;
        }
        const int value = static_cast<int>(bits_ & ((1u << codeBits_) - 1));
        bits_ >>= codeBits_;
        bitCount_ -= codeBits_;
        return value;
    }

    bool nextString() {
        if (stop_ != Stop::None) {
            return false;
        }
        for (;;) {
            const int value = code();
            if (value < 0 || value == end_) {
                stop_ = Stop::End;
                return false;
            }
            if (value == clear_) {
                restart();
                continue;
            }
            if (previous_ < 0) {
                if (value >= clear_) {
                    stop_ = Stop::Broken;
                    return false;
                }
                current_ = value;
                previous_ = value;
                return true;
            }
            if (value > nextCode_) {
                stop_ = Stop::Broken;
                return false;
            }
            const auto before = static_cast<std::size_t>(previous_);
            if (nextCode_ < TableSize) {
                const auto added = static_cast<std::size_t>(nextCode_);
                // The new string is the one before and the first index of this one, which
                // for the code about to be made is the first index of the one before.
                prefix_[added] = static_cast<std::uint16_t>(previous_);
                suffix_[added] =
                    value < nextCode_ ? first_[static_cast<std::size_t>(value)] : first_[before];
                first_[added] = first_[before];
                length_[added] = static_cast<std::uint16_t>(length_[before] + 1);
                ++nextCode_;
                if (nextCode_ == (1 << codeBits_) && codeBits_ < LargestCodeBits) {
                    ++codeBits_;
                }
            }
            current_ = value;
            previous_ = value;
            return true;
        }
    }

    void spell() {
        int code = current_;
        for (int at = length_[static_cast<std::size_t>(code)] - 1; at >= 0; --at) {
            const auto index = static_cast<std::size_t>(code);
            spelling_[static_cast<std::size_t>(at)] = suffix_[index];
            code = prefix_[index];
        }
        spelled_ = true;
    }

    DataBytes in_;
    int minimumBits_;
    int clear_;
    int end_;
    int codeBits_ = 0;
    int nextCode_ = 0;
    int previous_ = -1;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    std::array<std::uint16_t, TableSize> prefix_{};
    std::array<std::uint8_t, TableSize> suffix_{};
    std::array<std::uint8_t, TableSize> first_{};
    std::array<std::uint16_t, TableSize> length_{};
    int current_ = 0;
    int left_ = 0; // indices of the current string not yet taken
    bool spelled_ = false;
    std::array<std::uint8_t, TableSize> spelling_{};
    Stop stop_ = Stop::None;
};

// What comes before the first picture's data.
struct GifLayout {
    int screenWidth = 0;
    int screenHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    int transparent = -1;
    int background = -1;
    std::vector<PackedColor> colors; // the table the picture uses, one past its end transparent
    bool hasTable = false;
    int minimumBits = 0;
    off_t dataAt = 0;
};

bool readBytes(std::FILE* file, std::uint8_t* bytes, std::size_t count) {
    return std::fread(bytes, 1, count, file) == count;
}

bool skipSubBlocks(std::FILE* file) {
    for (;;) {
        const int size = std::fgetc(file);
        if (size < 0) {
            return false;
        }
        if (size == 0) {
            return true;
        }
        if (fseeko(file, size, SEEK_CUR) != 0) {
            return false;
        }
    }
}

std::optional<std::vector<PackedColor>> readTable(std::FILE* file, int entries) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entries) * 3);
    if (!readBytes(file, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    std::vector<PackedColor> colors(static_cast<std::size_t>(entries) + 1, Transparent);
    for (std::size_t i = 0; i < static_cast<std::size_t>(entries); ++i) {
        colors[i] = PackColor(bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]);
    }
    return colors;
}

std::optional<GifLayout> readLayout(std::FILE* file) {
    std::array<std::uint8_t, 6 + ScreenBytes> head{};
    if (!readBytes(file, head.data(), head.size()) || head[0] != 'G' || head[1] != 'I' ||
        head[2] != 'F') {
        return std::nullopt;
    }
    GifLayout layout;
    const std::uint8_t* screen = head.data() + 6;
    layout.screenWidth = word(screen);
    layout.screenHeight = word(screen + 2);
    const bool globalTable = (screen[4] & 0x80) != 0;
    const int globalEntries = 2 << (screen[4] & 0x07);
    std::vector<PackedColor> global;
    if (globalTable) {
        auto table = readTable(file, globalEntries);
        if (!table) {
            return std::nullopt;
        }
        global = std::move(*table);
        layout.background = screen[5];
    }
    for (;;) {
        const int introducer = std::fgetc(file);
        if (introducer == ExtensionBlock) {
            const int label = std::fgetc(file);
            if (label == GraphicControl) {
                const int size = std::fgetc(file);
                if (size < 0) {
                    return std::nullopt;
                }
                std::array<std::uint8_t, 255> control{};
                if (!readBytes(file, control.data(), static_cast<std::size_t>(size))) {
                    return std::nullopt;
                }
                layout.transparent = (control[0] & 0x01) != 0 ? control[3] : -1;
            } else if (label < 0) {
                return std::nullopt;
            }
            if (!skipSubBlocks(file)) {
                return std::nullopt;
            }
            continue;
        }
        if (introducer != ImageBlock) {
            return std::nullopt; // the stream ends, or holds no picture where one should be
        }
        break;
    }
    std::array<std::uint8_t, DescriptorBytes> descriptor{};
    if (!readBytes(file, descriptor.data(), descriptor.size())) {
        return std::nullopt;
    }
    layout.left = word(descriptor.data());
    layout.top = word(descriptor.data() + 2);
    layout.width = word(descriptor.data() + 4);
    layout.height = word(descriptor.data() + 6);
    // A logical screen far larger than its picture is not believed, as Qt's reader does.
    constexpr int BelievedSide = 16384;
    constexpr int BelievedFactor = 10;
    if (layout.screenWidth / BelievedFactor > std::max(layout.width, BelievedSide)) {
        layout.screenWidth = 0;
    }
    if (layout.screenHeight / BelievedFactor > std::max(layout.height, BelievedSide)) {
        layout.screenHeight = 0;
    }
    if (layout.screenWidth <= 0) {
        layout.screenWidth = layout.left + layout.width;
    }
    if (layout.screenHeight <= 0) {
        layout.screenHeight = layout.top + layout.height;
    }
    const std::uint8_t flags = descriptor[8];
    layout.interlaced = (flags & 0x40) != 0;
    if ((flags & 0x80) != 0) {
        auto table = readTable(file, 2 << (flags & 0x07));
        if (!table) {
            return std::nullopt;
        }
        layout.colors = std::move(*table);
        layout.hasTable = true;
    } else if (globalTable) {
        layout.colors = std::move(global);
        layout.hasTable = true;
    } else {
        // Without any table every index in range is black and transparent.
        layout.colors.assign(static_cast<std::size_t>(globalEntries) + 1, 0);
    }
    layout.minimumBits = std::fgetc(file);
    layout.dataAt = ftello(file);
    return layout;
}

// The colour that the GIF's index shows in the first picture.
class Palette {
public:
    explicit Palette(const GifLayout& layout) : colors_(layout.colors) {
        colors_.resize(256, Transparent);
        if (layout.transparent >= 0) {
            auto& kept = colors_[static_cast<std::size_t>(layout.transparent)];
            kept &= Transparent;
        }
    }
    [[nodiscard]] PackedColor operator[](int index) const {
        return colors_[static_cast<std::size_t>(index)];
    }

private:
    std::vector<PackedColor> colors_;
};

// Where each pass of an interlaced picture of this many rows begins, in rows of data.
std::array<std::int64_t, Passes> passStarts(std::int64_t rows) {
    const std::int64_t first = (rows + 7) / 8;
    const std::int64_t second = rows > 4 ? (rows - 4 + 7) / 8 : 0;
    const std::int64_t third = rows > 2 ? (rows - 2 + 3) / 4 : 0;
    return {0, first, first + second, first + second + third};
}

// The pass that a row of an interlaced picture comes in.
int passOf(int row) {
    if (row % 8 == 0) {
        return 0;
    }
    if (row % 8 == 4) {
        return 1;
    }
    return row % 4 == 2 ? 2 : 3;
}

// Fewer rows than this on the screen, and an interlaced picture's passes overlap in Qt's
// reader.
constexpr int FewestPassRows = 5;

// The rows of an interlaced picture of fewer than FewestPassRows rows on the screen, put
// where Qt's reader puts them: its later passes then start over rows already written, and
// while no transparency is set each row is copied into the rows below it, as the reader
// shows a picture still coming in. Rows the data does not reach are grey.
struct FewRows {
    std::vector<PackedColor> pixels; // shownColumns a row
    std::vector<bool> grey;
    bool endsEarly = false;
};

FewRows fewInterlacedRows(LzwReader reader, const GifLayout& layout, const Palette& palette,
                          int shownRows, int shownColumns, PackedColor around) {
    FewRows few;
    const auto columns = static_cast<std::size_t>(shownColumns);
    few.pixels.assign(columns * static_cast<std::size_t>(shownRows), around);
    few.grey.assign(static_cast<std::size_t>(shownRows), true);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(layout.width));
    const int last = shownRows - 1;
    int pass = 1;
    int y = 0;
    for (int stored = 0; stored < layout.height && y <= last; ++stored) {
        if (reader.Take(indices.data(), layout.width) < layout.width) {
            few.endsEarly = true;
            break;
        }
        PackedColor* line = few.pixels.data() + static_cast<std::size_t>(y) * columns;
        for (std::size_t x = 0; x < columns; ++x) {
            line[x] = palette[indices[x]];
        }
        few.grey[static_cast<std::size_t>(y)] = false;
        const int copies = pass == 1 ? 7 : pass == 2 ? 3 : pass == 3 ? 1 : 0;
        for (int below = 1; layout.transparent < 0 && below <= std::min(copies, last - y);
             ++below) {
            std::copy_n(line, columns, line + static_cast<std::size_t>(below) * columns);
            few.grey[static_cast<std::size_t>(y + below)] = false;
        }
        switch (pass) {
        case 0:
            ++y;
            break;
        case 1:
            y += 8;
            if (y > last) {
                pass = 2;
                y = 4;
                if (y > last) {
                    y = 2;
                    if (y > last) {
                        pass = 0;
                        y = 1;
                    }
                }
            }
            break;
        case 2:
            y += 8;
            if (y > last) {
                pass = 3;
                y = 2;
                if (y > last) {
                    y = 1;
                }
            }
            break;
        case 3:
            y += 4;
            if (y > last) {
                pass = 4;
                y = 1;
            }
            break;
        default:
            y += 2;
            break;
        }
    }
    if (!few.endsEarly) {
        std::fill(few.grey.begin(), few.grey.end(), false);
    }
    return few;
}

} // namespace

BandOutcome ReadGifBands(std::FILE* file, const BandReading& reading) {
    BandOutcome outcome;
    const std::optional<GifLayout> found = readLayout(file);
    if (!found || found->minimumBits < 1 || found->minimumBits > LargestMinimumCodeBits) {
        outcome.problem = PictureProblem::Damaged;
        return outcome;
    }
    const GifLayout& layout = *found;
    if (layout.screenWidth <= 0 || layout.screenHeight <= 0) {
        outcome.problem = PictureProblem::Damaged;
        return outcome;
    }
    outcome.claimed = QSize(layout.screenWidth, layout.screenHeight);
    if (layout.screenWidth > LargestSide || layout.screenHeight > LargestSide) {
        outcome.problem = PictureProblem::TooLarge;
        return outcome;
    }
    BandHeader header;
    header.stored = outcome.claimed;
    header.hasAlpha = layout.transparent >= 0;
    if (reading.header(header) == 0) {
        return outcome;
    }

    const Palette palette(layout);
    const int screenWidth = layout.screenWidth;
    const int screenHeight = layout.screenHeight;
    // The picture's rows and columns that lie on the screen.
    const int bottom = std::max(0, std::min(layout.top + layout.height, screenHeight) - 1);
    const int shownRows = layout.width > 0 ? std::max(0, bottom - layout.top + 1) : 0;
    const int shownColumns = std::clamp(screenWidth - layout.left, 0, layout.width);
    // The screen around a smaller picture.
    PackedColor around = 0;
    if (layout.left > 0 || layout.top > 0 || layout.width < screenWidth ||
        layout.height < screenHeight) {
        if (layout.transparent >= 0) {
            around = palette[layout.transparent];
        } else if (layout.background >= 0) {
            around = palette[layout.background];
        }
    }

    std::vector<LzwReader> readers;
    readers.emplace_back(file, layout.dataAt, layout.minimumBits);
    std::array<bool, Passes> started{true, true, true, true};
    std::optional<FewRows> few;
    if (layout.interlaced && shownRows < FewestPassRows) {
        few = fewInterlacedRows(readers.front(), layout, palette, shownRows, shownColumns, around);
        outcome.endsEarly = few->endsEarly;
    } else if (layout.interlaced) {
        // One reader per pass, each copied from a reader that passed over the rows before.
        const auto starts = passStarts(shownRows);
        LzwReader ahead = readers.front();
        for (int pass = 1; pass < Passes; ++pass) {
            const std::int64_t pixels = (starts[static_cast<std::size_t>(pass)] -
                                         starts[static_cast<std::size_t>(pass - 1)]) *
                                        layout.width;
            started[static_cast<std::size_t>(pass)] = started[static_cast<std::size_t>(pass - 1)] &&
                                                      ahead.Take(nullptr, pixels) == pixels;
            readers.push_back(ahead);
        }
    }

    const auto width = static_cast<std::size_t>(screenWidth);
    std::vector<PackedColor> pixels(width * BandRows);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(layout.width));
    for (int top = 0; top < screenHeight; top += BandRows) {
        if (reading.cancel != nullptr && reading.cancel->load()) {
            outcome.cancelled = true;
            return outcome;
        }
        const int rows = std::min(BandRows, screenHeight - top);
        // The one colour of a row with no picture in it: the screen around the picture, or
        // grey where the data has stopped and the picture takes the whole width.
        bool lacking = false;
        const auto plain = [&](int row) -> std::optional<PackedColor> {
            const int shown = top + row - layout.top;
            if (shown < 0 || shown >= shownRows) {
                return around;
            }
            const int pass = layout.interlaced ? passOf(shown) : 0;
            const bool stopped = !started[static_cast<std::size_t>(pass)] ||
                                 readers[static_cast<std::size_t>(pass)].Exhausted();
            if (!few && stopped && layout.left == 0) {
                lacking = true;
                return MissingGrey;
            }
            return std::nullopt;
        };
        std::optional<PackedColor> uniform = plain(0);
        for (int row = 1; row < rows && uniform; ++row) {
            if (plain(row) != uniform) {
                uniform.reset();
            }
        }
        if (uniform && reading.uniform) {
            outcome.endsEarly = outcome.endsEarly || lacking;
            if (!reading.uniform(top, rows, *uniform)) {
                break;
            }
            continue;
        }
        for (int row = 0; row < rows; ++row) {
            PackedColor* out = pixels.data() + static_cast<std::size_t>(row) * width;
            std::fill_n(out, width, around);
            const int shown = top + row - layout.top;
            if (shown < 0 || shown >= shownRows) {
                continue;
            }
            if (few) {
                const auto row = static_cast<std::size_t>(shown);
                std::copy_n(few->pixels.data() + row * static_cast<std::size_t>(shownColumns),
                            shownColumns, out + layout.left);
                if (few->grey[row]) {
                    std::fill(out + std::min(layout.left, screenWidth), out + width, MissingGrey);
                }
                continue;
            }
            // A pass's rows come in order, each from where its reader stands.
            const int pass = layout.interlaced ? passOf(shown) : 0;
            const bool live = started[static_cast<std::size_t>(pass)];
            const std::int64_t got =
                live ? readers[static_cast<std::size_t>(pass)].Take(indices.data(), layout.width)
                     : 0;
            for (int x = 0; x < std::min<std::int64_t>(got, shownColumns); ++x) {
                out[layout.left + x] = palette[indices[static_cast<std::size_t>(x)]];
            }
            if (got < layout.width) {
                const int from =
                    layout.left + static_cast<int>(std::min<std::int64_t>(got, shownColumns));
                std::fill(out + std::min(from, screenWidth), out + width, MissingGrey);
                outcome.endsEarly = true;
            }
        }
        const PixelView view{pixels.data(), screenWidth, rows, static_cast<std::ptrdiff_t>(width)};
        if (!reading.band(top, view)) {
            break;
        }
    }
    return outcome;
}

} // namespace tessarine::picture::detail
