// Writes a large GIF or run-length coded BMP a row at a time, for
// bench/indexed_picture_memory.sh: four colours in squares of 4096 pixels.
//
//   big_indexed_picture gif|interlaced-gif|rle8|rle4 WIDTH HEIGHT FILE

#include <cstdio>
#include <cstring>

#include <QFile>

#include "tests/picture/IndexedFixtures.h"

namespace {

constexpr int Square = 4096;

// Squares step through the four colours along both axes: pixel (5000, 9000) lies in square (1, 2)
// and gets index 3. The result is always 0..3 for coordinates from zero up.
int indexAt(int x, int y) {
    return (x / Square + y / Square) % 4;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: big_indexed_picture gif|interlaced-gif|rle8|rle4 WIDTH "
                             "HEIGHT FILE\n");
        return 2;
    }
    const char* kind = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    QFile file(QString::fromLocal8Bit(argv[4]));
    // atoi gives 0 for text that is not a number, so such a size is refused here too, before the
    // file is opened and truncated.
    if (width <= 0 || height <= 0 || !file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        return 2;
    }
    const std::vector<QRgb> palette{qRgb(200, 40, 40), qRgb(40, 160, 60), qRgb(30, 60, 200),
                                    qRgb(230, 220, 90)};
    if (std::strcmp(kind, "gif") == 0 || std::strcmp(kind, "interlaced-gif") == 0) {
        tessarine::testing::GifParts parts;
        parts.screenWidth = width;
        parts.screenHeight = height;
        parts.width = width;
        parts.height = height;
        parts.globalTable = palette;
        // Two bits are enough for the indices 0..3.
        parts.minimumBits = 2;
        parts.interlaced = std::strcmp(kind, "interlaced-gif") == 0;
        // The callback fills one row on request, so the full picture is never held here.
        tessarine::testing::writeGif(file, parts, [width](int row, std::uint8_t* indices) {
            for (int x = 0; x < width; ++x) {
                indices[x] = static_cast<std::uint8_t>(indexAt(x, row));
            }
        });
        return 0;
    }
    const int bits = std::strcmp(kind, "rle8") == 0 ? 8 : 4;
    // Stored bottom up for 8 bits, top down for 4: runs of at most 254 pixels, each
    // within a square.
    const bool topDown = bits == 4;
    tessarine::testing::writeRunLengthBmp(
        file, bits, width, height, topDown, palette, [&](int stored) {
            // Turns the stored position into a picture row: with height 100 stored bottom up,
            // stored row 0 is picture row 99.
            const int row = topDown ? stored : height - 1 - stored;
            QByteArray codes;
            for (int x = 0; x < width;) {
                // Each of the three limits is at least 1, so the loop always advances. A full
                // square takes sixteen runs of 254 (4064 pixels) and one of 32.
                const int run = std::min({254, width - x, Square - x % Square});
                const int index = indexAt(x, row);
                codes.append(static_cast<char>(run));
                // With 4 bits, a run alternates between the two halves of this byte, so both hold
                // the index: 3 becomes 0x33. Odd run lengths then need no special care.
                codes.append(static_cast<char>(bits == 8 ? index : index << 4 | index));
                x += run;
            }
            // A zero pair ends the row in this coding. The explicit length is needed because a C
            // string would stop at the first zero.
            codes.append(QByteArray("\0\0", 2));
            return codes;
        });
    return 0;
}
