#pragma once

// Picture files made in the tests: JPEGs with an orientation tag or a forged size, PNGs of
// 16 bits per channel, written straight from their parts.

#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <zlib.h>

namespace tessarine::testing {

inline QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A JPEG with an EXIF block whose orientation tag holds the value, right after the
// start-of-image marker.
inline QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8); // big-endian, first directory at 8
    tiff.append(QByteArray("\x00\x01", 2));           // one entry
    tiff.append(QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8)); // orientation, SHORT, 1
    tiff.append(static_cast<char>(0));
    tiff.append(static_cast<char>(orientation));
    tiff.append(QByteArray("\x00\x00\x00\x00\x00\x00", 6)); // padding, no next directory
    QByteArray app1("\xFF\xE1", 2);
    const int length = 2 + 6 + static_cast<int>(tiff.size());
    app1.append(static_cast<char>(length >> 8));
    app1.append(static_cast<char>(length & 0xFF));
    app1.append(QByteArray("Exif\x00\x00", 6));
    app1.append(tiff);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// The JPEG with the size in its frame header replaced, so that a file of a few hundred
// bytes claims a picture of any size.
inline QByteArray claimingSize(QByteArray jpeg, int width, int height) {
    for (qsizetype at = 2; at + 9 < jpeg.size(); ++at) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (static_cast<unsigned char>(jpeg[at]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[at + 5] = static_cast<char>(height >> 8);
            jpeg[at + 6] = static_cast<char>(height & 0xFF);
            jpeg[at + 7] = static_cast<char>(width >> 8);
            jpeg[at + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    return {};
}

// A valid PNG of 16 bits per channel (RGB), every pixel of one colour, compressed row by
// row so that even a very large one is made in little memory.
inline QByteArray sixteenBitPng(int width, int height, quint16 red, quint16 green, quint16 blue) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&png](const char* type, const QByteArray& data) {
        QByteArray body(type, 4);
        body.append(data);
        char length[4];
        qToBigEndian<quint32>(static_cast<quint32>(data.size()), length);
        png.append(length, 4);
        png.append(body);
        char crc[4];
        qToBigEndian<quint32>(
            static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                       static_cast<uInt>(body.size()))),
            crc);
        png.append(crc, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(width), header.data());
    qToBigEndian<quint32>(static_cast<quint32>(height), header.data() + 4);
    header[8] = 16; // bits per channel
    header[9] = 2;  // RGB
    chunk("IHDR", header);

    QByteArray row(1 + static_cast<qsizetype>(width) * 6, '\0'); // filter 0, then pixels
    for (int x = 0; x < width; ++x) {
        qToBigEndian<quint16>(red, row.data() + 1 + x * 6);
        qToBigEndian<quint16>(green, row.data() + 3 + x * 6);
        qToBigEndian<quint16>(blue, row.data() + 5 + x * 6);
    }
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    QByteArray compressed;
    QByteArray out(1 << 16, '\0');
    for (int y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            compressed.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    chunk("IDAT", compressed);
    chunk("IEND", QByteArray());
    return png;
}

// The PNG with its header marked interlaced (and its checksum mended): the decoder must
// then hold the whole picture.
inline QByteArray interlaced(QByteArray png) {
    constexpr qsizetype HeaderType = 12;
    png[HeaderType + 4 + 12] = 1; // after the chunk's length and type: the interlace method
    const auto crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(png.constData() + HeaderType), 4 + 13));
    qToBigEndian<quint32>(crc, png.data() + HeaderType + 4 + 13);
    return png;
}

// A photo-like picture: smooth gradients, a few hard edges and grain.
inline QImage photoLike(int width, int height, unsigned seed = 1) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = static_cast<int>(state >> 28) - 8;
            const bool edge = ((x * 5 / width) + (y * 3 / height)) % 2 == 0;
            const int red = 40 + 170 * x / width + grain;
            const int green = (edge ? 60 : 180) + 50 * y / height + grain;
            const int blue = 200 - 150 * (x + y) / (width + height) + grain;
            line[x] =
                qRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
        }
    }
    return image;
}

// The JPEG with bytes put in right before its frame header: a stray byte, or whole
// segments.
inline QByteArray beforeFrame(QByteArray jpeg, const QByteArray& bytes) {
    for (qsizetype at = 2; at + 1 < jpeg.size(); ++at) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (static_cast<unsigned char>(jpeg[at]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            return jpeg.insert(at, bytes);
        }
    }
    return {};
}

// Application segments of the most bytes a segment holds, together more than a megabyte.
inline QByteArray manySegments(int count) {
    QByteArray segments;
    for (int i = 0; i < count; ++i) {
        segments.append("\xFF\xEF\xFF\xFF", 4);
        segments.append(QByteArray(0xFFFF - 2, 'x'));
    }
    return segments;
}

// A grey colour profile with a strong curve (gamma 3), put into a JPEG as its profile.
inline QByteArray withGrayProfile(const QByteArray& jpeg) {
    QByteArray profile(128, '\0');
    auto put32 = [&profile](qsizetype at, quint32 value) {
        qToBigEndian(value, profile.data() + at);
    };
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, "GRAY");
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    put32(8, 0x04300000);
    put32(68, 0x0000F6D6); // the D50 white the connection space uses
    put32(72, 0x00010000);
    put32(76, 0x0000D32D);
    QByteArray table(4 + 2 * 12, '\0');
    qToBigEndian<quint32>(2, table.data());
    QByteArray white("XYZ \0\0\0\0", 8);
    white.append(profile.mid(68, 12));
    QByteArray curve("curv\0\0\0\0\0\0\0\x01\x03\x00", 14);
    curve.append(2, '\0');
    const quint32 whiteAt = 128 + static_cast<quint32>(table.size());
    const quint32 curveAt = whiteAt + static_cast<quint32>(white.size());
    table.replace(4, 4, "wtpt");
    qToBigEndian<quint32>(whiteAt, table.data() + 8);
    qToBigEndian<quint32>(20, table.data() + 12);
    table.replace(16, 4, "kTRC");
    qToBigEndian<quint32>(curveAt, table.data() + 20);
    qToBigEndian<quint32>(14, table.data() + 24);
    profile.append(table).append(white).append(curve);
    put32(0, static_cast<quint32>(profile.size()));
    QByteArray app2("\xFF\xE2", 2);
    const int length = 2 + 12 + 2 + static_cast<int>(profile.size());
    app2.append(static_cast<char>(length >> 8));
    app2.append(static_cast<char>(length & 0xFF));
    app2.append("ICC_PROFILE\0\x01\x01", 14);
    app2.append(profile);
    return jpeg.left(2) + app2 + jpeg.mid(2);
}

} // namespace tessarine::testing
