#pragma once

// GIF and run-length coded BMP files made from their parts, for the tests and for the
// benchmarks' large pictures: the rows come from a function, so a file of any size is
// written a row at a time.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QRgb>

namespace tessarine::testing {

// The colour indices of one row of a picture.
using IndexRow = std::function<void(int row, std::uint8_t* indices)>;

// Codes of growing width packed into GIF's sub-blocks of at most 255 bytes.
class GifCodes {
public:
    explicit GifCodes(QIODevice& out) : out_(out) {}

    void Put(int code, int bits) {
        pending_ |= static_cast<std::uint32_t>(code) << pendingBits_;
        pendingBits_ += bits;
        while (pendingBits_ >= 8) {
            byte(static_cast<char>(pending_ & 0xFF));
            pending_ >>= 8;
            pendingBits_ -= 8;
        }
    }
    void Finish() {
        if (pendingBits_ > 0) {
            byte(static_cast<char>(pending_ & 0xFF));
        }
        flush();
        out_.write("\0", 1);
    }

private:
    void byte(char value) {
        block_.append(value);
        if (block_.size() == 255) {
            flush();
        }
    }
    void flush() {
        if (!block_.isEmpty()) {
            const char size = static_cast<char>(block_.size());
            out_.write(&size, 1);
            out_.write(block_);
            block_.clear();
        }
    }

    QIODevice& out_;
    QByteArray block_;
    std::uint32_t pending_ = 0;
    int pendingBits_ = 0;
};

// A GIF LZW encoder. Once its table is full it starts a new one, or goes on with the full
// table, as a decoder must also allow.
class GifLzw {
public:
    GifLzw(QIODevice& out, int minimumBits, bool clearWhenFull)
        : codes_(out), minimumBits_(minimumBits), clear_(1 << minimumBits),
          clearWhenFull_(clearWhenFull),
          table_(std::size_t{4096} * static_cast<std::size_t>(clear_), -1) {
        restart();
    }

    void Add(std::uint8_t index) {
        if (prefix_ < 0) {
            prefix_ = index;
            return;
        }
        int& entry =
            table_[static_cast<std::size_t>(prefix_) * static_cast<std::size_t>(clear_) + index];
        if (entry >= 0) {
            prefix_ = entry;
            return;
        }
        codes_.Put(prefix_, bits_);
        if (next_ < 4096) {
            entry = next_++;
            if (next_ > (1 << bits_) && bits_ < 12) {
                ++bits_;
            }
        }
        prefix_ = index;
        if (next_ == 4096 && clearWhenFull_) {
            restart();
        }
    }
    void Finish() {
        if (prefix_ >= 0) {
            codes_.Put(prefix_, bits_);
            // The decoder makes one more entry on reading that code.
            if (next_ < 4096 && next_ + 1 > (1 << bits_) && bits_ < 12) {
                ++bits_;
            }
        }
        codes_.Put(clear_ + 1, bits_);
        codes_.Finish();
    }

private:
    void restart() {
        codes_.Put(clear_, bits_ == 0 ? minimumBits_ + 1 : bits_);
        bits_ = minimumBits_ + 1;
        next_ = clear_ + 2;
        std::fill(table_.begin(), table_.end(), -1);
    }

    GifCodes codes_;
    int minimumBits_;
    int clear_;
    bool clearWhenFull_;
    int bits_ = 0;
    int next_ = 0;
    int prefix_ = -1;
    std::vector<int> table_;
};

struct GifParts {
    int screenWidth = 0;
    int screenHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<QRgb> globalTable; // none when empty
    std::vector<QRgb> localTable;  // none when empty
    int background = 0;
    int transparent = -1;
    bool interlaced = false;
    int minimumBits = 8;
    bool clearWhenFull = true;
    // When not empty, the image data holds these codes, each minimumBits + 1 wide, and
    // nothing else.
    std::vector<int> rawCodes;
};

inline void putWord(QIODevice& out, int value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

// The size field of a colour table of this many entries, and the table padded to it.
inline int tableBits(std::size_t entries) {
    int bits = 0;
    while ((std::size_t{2} << bits) < entries) {
        ++bits;
    }
    return bits;
}

inline void putTable(QIODevice& out, const std::vector<QRgb>& table) {
    const std::size_t size = std::size_t{2} << tableBits(table.size());
    for (std::size_t i = 0; i < size; ++i) {
        const QRgb color = i < table.size() ? table[i] : 0;
        const char rgb[3] = {static_cast<char>(qRed(color)), static_cast<char>(qGreen(color)),
                             static_cast<char>(qBlue(color))};
        out.write(rgb, 3);
    }
}

// The rows of a picture of this height in the order an interlaced GIF stores them.
inline std::vector<int> interlacedOrder(int height) {
    std::vector<int> order;
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int row = starts[pass]; row < height; row += steps[pass]) {
            order.push_back(row);
        }
    }
    return order;
}

inline void writeGif(QIODevice& out, const GifParts& parts, const IndexRow& rowOf) {
    out.write("GIF89a", 6);
    putWord(out, parts.screenWidth);
    putWord(out, parts.screenHeight);
    const bool global = !parts.globalTable.empty();
    const char screenFlags =
        static_cast<char>(global ? 0x80 | 0x70 | tableBits(parts.globalTable.size()) : 0);
    const char screenRest[3] = {screenFlags, static_cast<char>(parts.background), 0};
    out.write(screenRest, 3);
    if (global) {
        putTable(out, parts.globalTable);
    }
    if (parts.transparent >= 0) {
        const char control[8] = {'\x21', '\xF9', 4, 1, 0, 0, static_cast<char>(parts.transparent),
                                 0};
        out.write(control, 8);
    }
    out.write(",", 1);
    putWord(out, parts.left);
    putWord(out, parts.top);
    putWord(out, parts.width);
    putWord(out, parts.height);
    const bool local = !parts.localTable.empty();
    const char imageFlags = static_cast<char>(
        (local ? 0x80 | tableBits(parts.localTable.size()) : 0) | (parts.interlaced ? 0x40 : 0));
    out.write(&imageFlags, 1);
    if (local) {
        putTable(out, parts.localTable);
    }
    const char minimumBits = static_cast<char>(parts.minimumBits);
    out.write(&minimumBits, 1);
    if (!parts.rawCodes.empty()) {
        GifCodes codes(out);
        for (const int code : parts.rawCodes) {
            codes.Put(code, parts.minimumBits + 1);
        }
        codes.Finish();
    } else {
        GifLzw lzw(out, parts.minimumBits, parts.clearWhenFull);
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(parts.width));
        std::vector<int> order;
        if (parts.interlaced) {
            order = interlacedOrder(parts.height);
        }
        for (int stored = 0; stored < parts.height; ++stored) {
            rowOf(parts.interlaced ? order[static_cast<std::size_t>(stored)] : stored,
                  indices.data());
            for (const std::uint8_t index : indices) {
                lzw.Add(index);
            }
        }
        lzw.Finish();
    }
    out.write(";", 1);
}

inline QByteArray gif(const GifParts& parts, const IndexRow& rowOf = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeGif(buffer, parts, rowOf);
    return bytes;
}

inline void putNumber(QIODevice& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const char byte = static_cast<char>((value >> (8 * i)) & 0xFF);
        out.write(&byte, 1);
    }
}

// The codes of one stored row of a run-length coded BMP (ending it is up to the function).
using RunRow = std::function<QByteArray(int storedRow)>;

// A run-length coded BMP of 8 or 4 bits a pixel: its stored rows' codes, then ending.
inline void writeRunLengthBmp(QIODevice& out, int bits, int width, int height, bool topDown,
                              const std::vector<QRgb>& palette, const RunRow& rowCodes,
                              const QByteArray& ending = QByteArray("\0\1", 2)) {
    constexpr int HeaderBytes = 14 + 40;
    const auto dataAt = static_cast<std::uint32_t>(HeaderBytes + palette.size() * 4);
    const qint64 start = out.pos();
    out.write("BM", 2);
    putNumber(out, 0, 4); // the file's size, once known
    putNumber(out, 0, 4);
    putNumber(out, dataAt, 4);
    putNumber(out, 40, 4);
    putNumber(out, static_cast<std::uint32_t>(width), 4);
    putNumber(out, static_cast<std::uint32_t>(topDown ? -height : height), 4);
    putNumber(out, 1, 2);
    putNumber(out, static_cast<std::uint32_t>(bits), 2);
    putNumber(out, bits == 8 ? 1 : 2, 4);
    putNumber(out, 0, 4); // the data's size, once known
    putNumber(out, 2835, 4);
    putNumber(out, 2835, 4);
    putNumber(out, static_cast<std::uint32_t>(palette.size()), 4);
    putNumber(out, 0, 4);
    for (const QRgb color : palette) {
        putNumber(out, color & 0xFFFFFFu, 4);
    }
    for (int row = 0; row < height; ++row) {
        out.write(rowCodes(row));
    }
    out.write(ending);
    const qint64 end = out.pos();
    out.seek(start + 2);
    putNumber(out, static_cast<std::uint32_t>(end - start), 4);
    out.seek(start + 34);
    putNumber(out, static_cast<std::uint32_t>(end - start - dataAt), 4);
    out.seek(end);
}

inline QByteArray runLengthBmp(int bits, int width, int height, bool topDown,
                               const std::vector<QRgb>& palette, const RunRow& rowCodes,
                               const QByteArray& ending = QByteArray("\0\1", 2)) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    writeRunLengthBmp(buffer, bits, width, height, topDown, palette, rowCodes, ending);
    return bytes;
}

} // namespace tessarine::testing
