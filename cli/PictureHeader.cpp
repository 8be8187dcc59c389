#include "cli/PictureHeader.h"

#include <cstdint>

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace tessarine::cli {

namespace {

// Sizes beyond any decoder's are left to the decoders, which refuse them as they always did.
constexpr quint32 LargestSide = 1000000;

bool sensible(quint32 width, quint32 height) {
    return width > 0 && height > 0 && width <= LargestSide && height <= LargestSide;
}

// Every PNG file begins with its signature and its header chunk: the width and the height
// as big-endian numbers at bytes 16 to 23, and the interlace method at byte 28.
std::optional<PictureHeader> pngHeader(const QByteArray& head) {
    constexpr qsizetype HeaderBytes = 29;
    constexpr qsizetype WidthAt = 16;
    constexpr qsizetype HeightAt = 20;
    constexpr qsizetype InterlaceAt = 28;
    static constexpr char Signature[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR";
    if (head.size() < HeaderBytes ||
        !head.startsWith(QByteArrayView(Signature, sizeof Signature - 1))) {
        return std::nullopt;
    }
    const auto width = qFromBigEndian<quint32>(head.constData() + WidthAt);
    const auto height = qFromBigEndian<quint32>(head.constData() + HeightAt);
    if (!sensible(width, height)) {
        return std::nullopt;
    }
    return PictureHeader{QSize(static_cast<int>(width), static_cast<int>(height)),
                         head.at(InterlaceAt) == 0};
}

// A JPEG file is a run of marker segments, each 0xFF, its kind and a two-byte length that
// counts itself; the frame header (SOFn) gives the height, the width and the components,
// and the first scan header (SOS) the components of the first scan. Only a baseline or
// extended sequential frame whose first scan holds every component decodes in bands. The
// segments before (EXIF data with a thumbnail, a colour profile) are passed over unread.
std::optional<PictureHeader> jpegHeader(QFile& file) {
    const auto byte = [](const QByteArray& bytes, qsizetype at) {
        return static_cast<std::uint8_t>(bytes.at(at));
    };
    constexpr std::uint8_t StartOfScan = 0xDA;
    constexpr qsizetype FrameBytes = 6; // precision, height, width, components
    // A camera's file reaches its frame header within its first segments; a file that does
    // not within this many is left to the decoder.
    constexpr int MostSegments = 64;
    if (!file.seek(2)) {
        return std::nullopt;
    }
    std::optional<PictureHeader> frame;
    int components = 0;
    for (int segments = 0; segments < MostSegments; ++segments) {
        const QByteArray marker = file.read(4);
        if (marker.size() < 4 || byte(marker, 0) != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t kind = byte(marker, 1);
        if (kind == 0xFF) { // a fill byte before the marker: the marker starts one byte on
            if (!file.seek(file.pos() - 3)) {
                return std::nullopt;
            }
            continue;
        }
        const qint64 length = (qint64{byte(marker, 2)} << 8) | byte(marker, 3);
        const qint64 segment = file.pos();
        const bool startOfFrame =
            kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
        if (startOfFrame) {
            const QByteArray fields = file.read(FrameBytes);
            if (fields.size() < FrameBytes) {
                return std::nullopt;
            }
            const auto height = qFromBigEndian<quint16>(fields.constData() + 1);
            const auto width = qFromBigEndian<quint16>(fields.constData() + 3);
            components = byte(fields, 5);
            if (!sensible(width, height)) {
                return std::nullopt;
            }
            frame = PictureHeader{QSize(width, height), kind == 0xC0 || kind == 0xC1};
        } else if (kind == StartOfScan) {
            const QByteArray count = file.read(1);
            if (!frame || count.isEmpty()) {
                return std::nullopt;
            }
            frame->inBands = frame->inBands && byte(count, 0) == components;
            return frame;
        }
        if (length < 2 || !file.seek(segment + length - 2)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<PictureHeader> ReadPictureHeader(const QString& path) {
    constexpr qint64 HeadBytes = 32;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray head = file.read(HeadBytes);
    if (auto png = pngHeader(head)) {
        return png;
    }
    if (head.startsWith("\xFF\xD8")) {
        return jpegHeader(file);
    }
    if (head.startsWith("BM") || head.startsWith("GIF87a") || head.startsWith("GIF89a")) {
        const QSize size = QImageReader(path).size();
        if (size.isValid()) {
            return PictureHeader{size, true};
        }
    }
    return std::nullopt;
}

} // namespace tessarine::cli
