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
// extended sequential frame whose first scan holds every component decodes in bands.
std::optional<PictureHeader> jpegHeader(const QByteArray& head) {
    const auto byte = [&head](qsizetype at) { return static_cast<std::uint8_t>(head.at(at)); };
    if (head.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        return std::nullopt;
    }
    constexpr std::uint8_t StartOfScan = 0xDA;
    std::optional<PictureHeader> frame;
    int components = 0;
    qsizetype at = 2;
    while (at + 4 <= head.size()) {
        if (byte(at) != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t kind = byte(at + 1);
        if (kind == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        const qsizetype length = (qsizetype{byte(at + 2)} << 8) | byte(at + 3);
        const qsizetype segment = at + 4;
        const bool startOfFrame =
            kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
        if (startOfFrame && segment + 6 <= head.size()) {
            const auto height = qFromBigEndian<quint16>(head.constData() + segment + 1);
            const auto width = qFromBigEndian<quint16>(head.constData() + segment + 3);
            components = byte(segment + 5);
            if (!sensible(width, height)) {
                return std::nullopt;
            }
            frame = PictureHeader{QSize(width, height), kind == 0xC0 || kind == 0xC1};
        } else if (kind == StartOfScan && segment < head.size()) {
            if (!frame) {
                return std::nullopt;
            }
            frame->inBands = frame->inBands && byte(segment) == components;
            return frame;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<PictureHeader> ReadPictureHeader(const QString& path) {
    // Room for the segments a camera writes before the frame header: its EXIF data and a
    // thumbnail, a colour profile.
    constexpr qint64 HeadBytes = 256 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray head = file.read(HeadBytes);
    if (auto png = pngHeader(head)) {
        return png;
    }
    if (auto jpeg = jpegHeader(head)) {
        return jpeg;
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
