#include "chart/qt/PngFile.h"

#include "chart/qt/PageThreads.h"
#include "palette/VectorKernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QImage>

#include <zlib.h>

namespace tessarine::chart {

// Adler-32 keeps a = 1 + the sum of the bytes and b = the sum of the successive values of a,
// both modulo 65521. Over a block of n bytes taken 32 at a time, byte i of chunk k is
// counted in b n - (32 k + i) = 32 (m - 1 - k) + (32 - i) times, m chunks in all, so each of
// the 32 lanes keeps its bytes' sum and the sum of those sums before each chunk; the lanes
// are weighed and folded into a and b once a block. Blocks are short enough that no lane
// can overflow before the modulo.
TESSARINE_VECTOR_KERNEL std::uint32_t Adler32(std::uint32_t adler,
                                              std::span<const unsigned char> bytes) {
    constexpr std::uint32_t Base = 65521;
    constexpr std::size_t Lanes = 32;
    // 255 m (m + 1) / 2 for the earlier sums stays below 2^32 for m up to 5803 chunks; zlib's
    // own block of 5552 bytes keeps b below 2^32 as well.
    constexpr std::size_t ChunksAtOnce = 5552 / Lanes;
    std::uint64_t a = adler & 0xFFFFU;
    std::uint64_t b = adler >> 16U;
    const unsigned char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left >= Lanes) {
        const std::size_t chunks = std::min(ChunksAtOnce, left / Lanes);
        std::array<std::uint32_t, Lanes> sums{};
        std::array<std::uint32_t, Lanes> earlier{};
        for (std::size_t k = 0; k < chunks; ++k, next += Lanes) {
            for (std::size_t i = 0; i < Lanes; ++i) {
                earlier[i] += sums[i];
                sums[i] += next[i];
            }
        }
        const std::uint64_t length = chunks * Lanes;
        std::uint64_t sum = 0;
        std::uint64_t weighted = 0;
        for (std::size_t i = 0; i < Lanes; ++i) {
            sum += sums[i];
            weighted += Lanes * std::uint64_t{earlier[i]} + (Lanes - i) * std::uint64_t{sums[i]};
        }
        b = (b + length * a + weighted) % Base;
        a = (a + sum) % Base;
        left -= length;
    }
    for (; left > 0; --left, ++next) {
        a += *next;
        b += a;
    }
    return static_cast<std::uint32_t>((b % Base) << 16U | (a % Base));
}

namespace {

// zlib's fastest level with its largest window and its default memory level (a larger one
// makes the file no smaller by a thousandth and the state twice the size).
constexpr int FastestLevel = 1;
constexpr int WindowBits = 15;
constexpr int MemoryLevel = 8;

// The page is compressed in bands of about this many bytes of filtered rows, two hundred
// for a 300 dpi page, which keeps every thread busy to the end. Each band ends its last
// block with a four-byte marker; a block that ends sooner fits its codes to fewer rows,
// which more than pays for the markers: charts come out a percent or two smaller than
// from one stream.
constexpr qsizetype BandBytes = qsizetype{128} << 10;
// Each band starts with the last bytes of the rows above as its dictionary: two rows of a
// 300 dpi page, as far as most matches of a row filtered against the row above reach.
// The whole window would make the file smaller by a thousandth, and hashing it for every
// band would take a tenth of the time.
constexpr qsizetype DictionaryBytes = qsizetype{16} << 10;
// Rows are filtered and compressed a few at a time, so that they are still in the cache.
constexpr int RowsAtOnce = 8;

constexpr unsigned char UpFilter = 2;
constexpr int BytesPerPixel = 3;
// PNG chunks hold at most 2^31 - 1 bytes.
constexpr qsizetype LongestChunk = std::numeric_limits<std::int32_t>::max();

// How the page is cut into bands.
struct Bands {
    int width = 0;
    int height = 0;
    qsizetype rowBytes = 0;
    int rowsPerBand = 0;
    int count = 0;
    // The rows above a band that its dictionary is filtered from, and the one row above
    // those that their filter reads.
    int contextRows = 0;

    Bands(int pageWidth, int pageHeight)
        : width(pageWidth), height(pageHeight), rowBytes(1 + qsizetype{BytesPerPixel} * width) {
        const qsizetype total = rowBytes * height;
        const auto wanted = static_cast<int>(std::max<qsizetype>(1, total / BandBytes));
        rowsPerBand = std::max(1, (height + wanted - 1) / wanted);
        count = (height + rowsPerBand - 1) / rowsPerBand;
        contextRows = static_cast<int>((DictionaryBytes + rowBytes - 1) / rowBytes) + 1;
    }

    [[nodiscard]] int Top(int band) const { return band * rowsPerBand; }
    [[nodiscard]] int Bottom(int band) const { return std::min(height, Top(band + 1)); }
    // The first row that compressing the band reads.
    [[nodiscard]] int FirstRead(int band) const { return std::max(0, Top(band) - contextRows); }
};

// Rows of RGB32 pixels from `first` on, each `stride` bytes after the one above.
struct PixelRows {
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    int first = 0;

    [[nodiscard]] const uchar* Row(int y) const { return bits + (y - first) * stride; }
};

// One row as PNG stores it: the filter's byte, then each pixel as red, green and blue less
// the pixel above it, byte by byte (the row above the first is zero). RGB32 holds each pixel
// as the bytes blue, green, red, unused on a little-endian machine. Four pixels at a time
// are subtracted in one vector and their bytes put in PNG's order by one shuffle.
TESSARINE_VECTOR_KERNEL void filterRow(const uchar* above, const uchar* row, int width,
                                       uchar* out) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 rows are read as BGRX bytes");
    using Bytes = unsigned char __attribute__((vector_size(16)));
    constexpr int PixelsAtOnce = 4;
    out[0] = UpFilter;
    uchar* pixel = out + 1;
    int x = 0;
    for (; x + PixelsAtOnce <= width; x += PixelsAtOnce) {
        Bytes now;
        std::memcpy(&now, row + std::ptrdiff_t{4} * x, sizeof now);
        Bytes before{};
        if (above != nullptr) {
            std::memcpy(&before, above + std::ptrdiff_t{4} * x, sizeof before);
        }
        const Bytes difference = now - before;
        const Bytes ordered = __builtin_shufflevector(difference, difference, 2, 1, 0, 6, 5, 4, 10,
                                                      9, 8, 14, 13, 12, 0, 0, 0, 0);
        std::memcpy(pixel, &ordered, PixelsAtOnce * BytesPerPixel);
        pixel += PixelsAtOnce * BytesPerPixel;
    }
    for (; x < width; ++x, pixel += BytesPerPixel) {
        const uchar* now = row + std::ptrdiff_t{4} * x;
        const uchar* before = above == nullptr ? nullptr : above + std::ptrdiff_t{4} * x;
        for (int channel = 0; channel < BytesPerPixel; ++channel) {
            // Red, green, blue from the bytes 2, 1, 0.
            const int source = 2 - channel;
            pixel[channel] =
                static_cast<uchar>(now[source] - (before == nullptr ? 0 : before[source]));
        }
    }
}

// One band compressed as a piece of a raw deflate stream, and the Adler-32 sum and length
// of the filtered rows it holds.
struct CompressedBand {
    QByteArray bytes;
    uLong adler = 1;
    qsizetype filteredBytes = 0;
};

class Deflater {
public:
    Deflater() = default;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() {
        if (open_) {
            deflateEnd(&stream_);
        }
    }

    // Raw deflate, without zlib's header and sum: the bands' pieces are joined under one.
    bool Open() {
        open_ = deflateInit2(&stream_, FastestLevel, Z_DEFLATED, -WindowBits, MemoryLevel,
                             Z_FILTERED) == Z_OK;
        return open_;
    }

    bool SetDictionary(const uchar* bytes, qsizetype length) {
        return deflateSetDictionary(&stream_, bytes, static_cast<uInt>(length)) == Z_OK;
    }

    // Compresses `length` bytes onto the end of `output`; Z_SYNC_FLUSH ends the band on a
    // whole byte with the stream still open, Z_FINISH ends the stream.
    bool Compress(const uchar* bytes, qsizetype length, int flush, QByteArray& output) {
        constexpr qsizetype LeastRoom = qsizetype{4} << 10;
        stream_.next_in = const_cast<uchar*>(bytes);
        stream_.avail_in = static_cast<uInt>(length);
        for (;;) {
            if (output.capacity() - output.size() < LeastRoom) {
                output.reserve(std::max(output.capacity() * 2, output.size() + LeastRoom));
            }
            const qsizetype used = output.size();
            const auto room = static_cast<uInt>(
                std::min<qsizetype>(output.capacity() - used, std::numeric_limits<uInt>::max()));
            output.resize(used + room);
            stream_.next_out = reinterpret_cast<Bytef*>(output.data() + used);
            stream_.avail_out = room;
            const int result = deflate(&stream_, flush);
            output.resize(used + (room - stream_.avail_out));
            if (result == Z_STREAM_ERROR) {
                return false;
            }
            if (flush == Z_FINISH ? result == Z_STREAM_END
                                  : stream_.avail_in == 0 && stream_.avail_out != 0) {
                return true;
            }
        }
    }

private:
    z_stream stream_{};
    bool open_ = false;
};

// Filters and compresses one band from `pixels`, which hold the rows from the band's
// FirstRead on. Returns false when zlib has no memory for its state.
bool compressBand(const Bands& bands, int band, const PixelRows& pixels, CompressedBand& result) {
    const int top = bands.Top(band);
    const int bottom = bands.Bottom(band);
    const auto above = [&](int y) { return y == 0 ? nullptr : pixels.Row(y - 1); };
    Deflater deflater;
    if (!deflater.Open()) {
        return false;
    }
    std::vector<uchar> filtered(static_cast<std::size_t>(bands.rowBytes) * RowsAtOnce);
    // The last rows above the band, filtered as the band above compressed them, are the
    // dictionary that the band's matches may reach back into.
    if (top > 0) {
        const int first = bands.FirstRead(band) + 1;
        std::vector<uchar> context(static_cast<std::size_t>(bands.rowBytes) * (top - first));
        for (int y = first; y < top; ++y) {
            filterRow(above(y), pixels.Row(y), bands.width,
                      context.data() + static_cast<std::size_t>(bands.rowBytes) * (y - first));
        }
        const qsizetype length = std::min<qsizetype>(DictionaryBytes, std::ssize(context));
        if (!deflater.SetDictionary(context.data() + std::ssize(context) - length, length)) {
            return false;
        }
    }
    const bool last = bottom == bands.height;
    // Charts compress to a few hundredths of their rows; the room grows when it runs out.
    constexpr qsizetype ExpectedShare = 32;
    result.bytes.reserve(bands.rowBytes * (bottom - top) / ExpectedShare);
    result.adler = adler32(0, nullptr, 0);
    for (int y = top; y < bottom; y += RowsAtOnce) {
        const int rows = std::min(RowsAtOnce, bottom - y);
        for (int row = 0; row < rows; ++row) {
            filterRow(above(y + row), pixels.Row(y + row), bands.width,
                      filtered.data() + static_cast<std::size_t>(bands.rowBytes) * row);
        }
        const qsizetype length = bands.rowBytes * rows;
        result.adler =
            Adler32(result.adler, std::span(filtered).first(static_cast<std::size_t>(length)));
        result.filteredBytes += length;
        const bool end = y + rows == bottom;
        const int flush = !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        if (!deflater.Compress(filtered.data(), length, flush, result.bytes)) {
            return false;
        }
    }
    // The bands are held until the last is done; room left over would add up.
    result.bytes.squeeze();
    return true;
}

QString noMemory(const Bands& bands) {
    return QStringLiteral("there is not enough memory for a page of %1 x %2 pixels")
        .arg(bands.width)
        .arg(bands.height);
}

// Compresses every band of the image, first come first served.
bool compressBands(const Bands& bands, int threads, const QImage& image,
                   std::vector<CompressedBand>& results) {
    results.assign(static_cast<std::size_t>(bands.count), {});
    const PixelRows pixels{image.constBits(), image.bytesPerLine(), 0};
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;
    RunOnThreads(threads, [&] {
        for (int band = next++; band < bands.count && !failed; band = next++) {
            try {
                if (!compressBand(bands, band, pixels, results[static_cast<std::size_t>(band)])) {
                    failed = true;
                }
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
    });
    return !failed;
}

// Writes to the device; on failure keeps the device's reason.
class Output {
public:
    explicit Output(QIODevice& device) : device_(device) {}

    bool Write(const void* data, qsizetype length) {
        if (device_.write(static_cast<const char*>(data), length) == length) {
            return true;
        }
        error_ = device_.errorString();
        return false;
    }

    bool WriteNumber(std::uint32_t value) {
        const std::array<uchar, 4> bytes{static_cast<uchar>(value >> 24),
                                         static_cast<uchar>(value >> 16),
                                         static_cast<uchar>(value >> 8), static_cast<uchar>(value)};
        return Write(bytes.data(), std::ssize(bytes));
    }

    // A chunk of the given type whose data is the pieces one after the other.
    bool WriteChunk(const char* type, std::span<const QByteArrayView> pieces) {
        qsizetype length = 0;
        uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(type), 4);
        for (const QByteArrayView piece : pieces) {
            length += piece.size();
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(piece.data()),
                          static_cast<z_size_t>(piece.size()));
        }
        if (!WriteNumber(static_cast<std::uint32_t>(length)) || !Write(type, 4)) {
            return false;
        }
        for (const QByteArrayView piece : pieces) {
            if (!Write(piece.data(), piece.size())) {
                return false;
            }
        }
        return WriteNumber(static_cast<std::uint32_t>(crc));
    }

    bool WriteChunk(const char* type, std::initializer_list<QByteArrayView> pieces) {
        return WriteChunk(type, std::span(pieces.begin(), pieces.size()));
    }

    [[nodiscard]] const QString& Error() const { return error_; }

private:
    QIODevice& device_;
    QString error_;
};

QByteArray bigEndian(std::initializer_list<std::uint32_t> values) {
    QByteArray bytes;
    for (const std::uint32_t value : values) {
        bytes.append(static_cast<char>(value >> 24));
        bytes.append(static_cast<char>(value >> 16));
        bytes.append(static_cast<char>(value >> 8));
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

// The compressed bands as one zlib stream: a header, the pieces, and the Adler-32 sum of
// all filtered rows, combined from the bands' sums. Its bytes go into IDAT chunks as
// long as a chunk may be, which for any page this writer makes is a single one.
bool writeImageData(Output& output, const std::vector<CompressedBand>& bands) {
    // Deflate with a 32 KB window, at the fastest level, no dictionary.
    const QByteArray header("\x78\x01", 2);
    uLong adler = adler32(0, nullptr, 0);
    std::vector<QByteArrayView> pieces{header};
    for (const CompressedBand& band : bands) {
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredBytes));
        pieces.emplace_back(band.bytes);
    }
    const QByteArray trailer = bigEndian({static_cast<std::uint32_t>(adler)});
    pieces.emplace_back(trailer);

    std::vector<QByteArrayView> chunk;
    qsizetype chunkLength = 0;
    const auto flush = [&] {
        const bool written = chunk.empty() || output.WriteChunk("IDAT", chunk);
        chunk.clear();
        chunkLength = 0;
        return written;
    };
    for (QByteArrayView piece : pieces) {
        while (!piece.isEmpty()) {
            const qsizetype taken = std::min(piece.size(), LongestChunk - chunkLength);
            chunk.push_back(piece.first(taken));
            chunkLength += taken;
            piece = piece.sliced(taken);
            if (chunkLength == LongestChunk && !flush()) {
                return false;
            }
        }
    }
    return flush();
}

platform::Expected<void, QString> writeFile(QIODevice& device, const Bands& bands,
                                            int dotsPerMeterX, int dotsPerMeterY,
                                            const std::vector<CompressedBand>& compressed) {
    constexpr uchar BitDepth = 8;
    constexpr uchar TrueColour = 2;
    constexpr uchar PerMetre = 1;
    static const QByteArray Signature("\x89PNG\r\n\x1a\n", 8);
    Output output(device);
    QByteArray header = bigEndian(
        {static_cast<std::uint32_t>(bands.width), static_cast<std::uint32_t>(bands.height)});
    // Deflate compression, adaptive filters per row, not interlaced.
    for (const uchar field : {BitDepth, TrueColour, uchar{0}, uchar{0}, uchar{0}}) {
        header.append(static_cast<char>(field));
    }
    QByteArray resolution = bigEndian({static_cast<std::uint32_t>(std::max(0, dotsPerMeterX)),
                                       static_cast<std::uint32_t>(std::max(0, dotsPerMeterY))});
    resolution.append(static_cast<char>(PerMetre));
    const bool written = output.Write(Signature.constData(), Signature.size()) &&
                         output.WriteChunk("IHDR", {header}) &&
                         output.WriteChunk("pHYs", {resolution}) &&
                         writeImageData(output, compressed) && output.WriteChunk("IEND", {});
    if (!written) {
        return platform::Unexpected(output.Error());
    }
    return {};
}

platform::Expected<void, QString> encode(QIODevice& output, const QImage& image, int threads) {
    const Bands bands(image.width(), image.height());
    std::vector<CompressedBand> compressed;
    if (!compressBands(bands, std::min(PageThreads(threads), bands.count), image, compressed)) {
        return platform::Unexpected(noMemory(bands));
    }
    return writeFile(output, bands, image.dotsPerMeterX(), image.dotsPerMeterY(), compressed);
}

} // namespace

platform::Expected<void, QString> WritePng(QIODevice& output, const QImage& image, int threads) {
    if (image.isNull()) {
        return platform::Unexpected(QStringLiteral("there is no image to write"));
    }
    const QImage rgb = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) {
        return platform::Unexpected(noMemory(Bands(image.width(), image.height())));
    }
    return encode(output, rgb, threads);
}

} // namespace tessarine::chart
