// The search of a whole row of RGB values (RgbPalette): the vector loops that the main
// window's two buttons and the Rgb metric's mappings run on.
#include <cstdint>
#include <limits>

#include "palette/NearestColor.h"
#include "palette/VectorKernel.h"

namespace tessarine::palette {

// Colours are compared by the exact whole-number sum of the squared channel differences
// instead of by the distance itself. The square root is monotone, and for sums below 2^33
// two different sums never share a rounded root, so "strictly nearer" means the same for
// sums and for distances; the root of the chosen sum equals RGBDiff.
namespace {

// The low four bits of a key hold a colour's 0-based number; the wide keys of the
// pixel-by-pixel search pad the fifteen colours to sixteen with the largest key.
constexpr int Lanes = 16;
constexpr RGBValue LargestColor = 16777215;
constexpr int IndexBits = 4;
constexpr float IndexScale = 16.0f;

// A colour of the cube or a failed read: every channel difference against a colour of the
// cube lies in -256..255 and the sum of squares below 2^18, exact even in single precision.
constexpr bool isCompact(RGBValue value) {
    return value >= -1 && value <= LargestColor;
}

// What the pixel-by-pixel search compares, for a pixel outside the cube or a palette colour
// outside it: for colour k (0-based) the key sum * 16 + k, where sum is the exact sum of
// squared differences. Keys order colours by sum first and by number second, so the least
// key is the lowest-numbered colour at the least distance, and every key is distinct. Blue
// may lie anywhere in -32768..32767, so the sums need 64 bits (below 2^33, the keys below
// 2^37).
struct PixelKeys {
    std::int64_t wide[Lanes];
};

inline void computeKeys(const RgbPalette::Channels* wide, RGBValue pixel, PixelKeys& keys) {
    const RgbPalette::Channels parts = RgbPalette::Split(pixel);
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const std::int64_t dr = wide[k].red - parts.red;
        const std::int64_t dg = wide[k].green - parts.green;
        const std::int64_t db = wide[k].blue - parts.blue;
        keys.wide[k] = ((dr * dr + dg * dg + db * db) << IndexBits) + k;
    }
    keys.wide[Lanes - 1] = std::numeric_limits<std::int64_t>::max();
}

template <typename Key> constexpr Key smaller(Key a, Key b) {
    return b < a ? b : a;
}

// The least of sixteen keys by a tree of comparisons, so that no long chain of dependent
// comparisons holds the loop up.
template <typename Key> inline Key leastKey(const Key* keys) {
    Key half[Lanes / 2];
    for (int i = 0; i < Lanes / 2; ++i) {
        half[i] = smaller(keys[i], keys[i + Lanes / 2]);
    }
    Key quarter[Lanes / 4];
    for (int i = 0; i < Lanes / 4; ++i) {
        quarter[i] = smaller(half[i], half[i + Lanes / 4]);
    }
    return smaller(smaller(quarter[0], quarter[2]), smaller(quarter[1], quarter[3]));
}

// The least key apart from the given one, which every other key exceeds or falls below.
template <typename Key> inline Key leastKeyBut(const Key* keys, Key excluded) {
    Key others[Lanes];
    for (int i = 0; i < Lanes; ++i) {
        others[i] = keys[i] == excluded ? std::numeric_limits<Key>::max() : keys[i];
    }
    return leastKey(others);
}

inline int indexOf(std::int64_t key) {
    return static_cast<int>(key & (Lanes - 1));
}

inline double sumOf(std::int64_t key) {
    return static_cast<double>(key >> IndexBits);
}

// Which searches a row needs: the nearest colour only, or the nearest two.
enum class Candidates { Nearest, NearestTwo };

// The row search, with the pixels in the lanes and the colours one after the other.
// Expanding the sum of squares,
//     16 * sum + k = 16 * |colour|^2 + k - 32 * (colour . pixel) + 16 * |pixel|^2,
// and the last term is the same for every colour, so the least of
//     base(k) - 32 * (colour . pixel),   base(k) = 16 * |colour|^2 + k,
// names the same colour as the least key; adding 16 * |pixel|^2 back gives the key itself.
// For a palette of the cube and a pixel of the cube or -1, every term is a whole number:
// base below 3.2e6, each product of the dot product at most 32 * 255 * 255 in size, the
// partial sums between -6.3e6 and 3.2e6 and the key below 2^22, all within 2^24 and exact in
// single precision whatever the order of the additions. The key's low four bits are k, so
// no two colours tie.
//
// Pixels outside the cube are searched as black here and anew by the caller; the result
// tells whether there are any. Every loop runs over the 32 pixels in lockstep, so that each
// vectorises whole, and is short enough that the compiler vectorises it rather than
// unrolling it at every optimisation level.
template <Candidates wanted>
[[gnu::always_inline]] inline bool scanRow(const RgbPalette::Expanded& expanded,
                                           RgbPalette::Row& row) {
    float red[PictureSide];
    float green[PictureSide];
    float blue[PictureSide];
    RGBValue outside = 0;
    for (int c = 0; c < PictureSide; ++c) {
        // Bit masks instead of branches, so that the loop vectorises: every pixel outside
        // the cube becomes 0, which keeps its (discarded) keys small and whole.
        const RGBValue value = row.pixel[c];
        const RGBValue inCube = -static_cast<RGBValue>((value >= -1) & (value <= LargestColor));
        const RGBValue kept = value & inCube;
        outside |= ~inCube;
        red[c] = static_cast<float>(kept & 0xFF);
        green[c] = static_cast<float>((kept >> 8) & 0xFF);
        blue[c] = static_cast<float>(kept >> 16);
    }
    // Three colours to a pass over the row: the least keys are loaded and stored a third as
    // often as with one colour to a pass.
    const auto keyOf = [&expanded, &red, &green, &blue](int k, int c) {
        return expanded.base[k] + expanded.red[k] * red[c] + expanded.green[k] * green[c] +
               expanded.blue[k] * blue[c];
    };
    const auto smallerOf = [](float a, float b) { return b < a ? b : a; };
    const auto largerOf = [](float a, float b) { return a < b ? b : a; };
    static_assert(ColorsPerPalette % 3 == 0);
    float least[PictureSide];
    // The second least: every key is distinct, so a key that is not the least of those seen
    // so far is a candidate for the second, and a new least pushes the old one there.
    float second[PictureSide];
    if constexpr (wanted == Candidates::Nearest) {
        for (int c = 0; c < PictureSide; ++c) {
            least[c] = smallerOf(smallerOf(keyOf(0, c), keyOf(1, c)), keyOf(2, c));
        }
        for (int k = 3; k < ColorsPerPalette; k += 3) {
            for (int c = 0; c < PictureSide; ++c) {
                least[c] = smallerOf(
                    least[c], smallerOf(smallerOf(keyOf(k, c), keyOf(k + 1, c)), keyOf(k + 2, c)));
            }
        }
    } else {
        for (int c = 0; c < PictureSide; ++c) {
            const float first = keyOf(0, c);
            const float next = keyOf(1, c);
            float low = smallerOf(first, next);
            float high = largerOf(first, next);
            const float third = keyOf(2, c);
            high = smallerOf(high, largerOf(low, third));
            low = smallerOf(low, third);
            least[c] = low;
            second[c] = high;
        }
        for (int k = 3; k < ColorsPerPalette; k += 3) {
            for (int c = 0; c < PictureSide; ++c) {
                float low = least[c];
                float high = second[c];
                for (int j = 0; j < 3; ++j) {
                    const float key = keyOf(k + j, c);
                    high = smallerOf(high, largerOf(low, key));
                    low = smallerOf(low, key);
                }
                least[c] = low;
                second[c] = high;
            }
        }
    }
    for (int c = 0; c < PictureSide; ++c) {
        const float pixelTerm =
            (red[c] * red[c] + green[c] * green[c] + blue[c] * blue[c]) * IndexScale;
        const auto key = static_cast<std::int32_t>(least[c] + pixelTerm);
        row.index[c] = key & (Lanes - 1);
        row.sum[c] = static_cast<double>(key >> IndexBits);
        if constexpr (wanted == Candidates::NearestTwo) {
            const auto secondKey = static_cast<std::int32_t>(second[c] + pixelTerm);
            row.secondIndex[c] = secondKey & (Lanes - 1);
            row.secondSum[c] = static_cast<double>(secondKey >> IndexBits);
        }
    }
    return outside != 0;
}

// The two row searches below are compiled twice (TESSARINE_VECTOR_KERNEL); every value of a
// search is a whole number, exact in single precision, so eight lanes give the same keys as
// four.

} // namespace

RgbPalette::RgbPalette(const PaletteTable& palettes, int palette) {
    constexpr float DotScale = -2.0f * IndexScale;
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const auto lane = static_cast<std::size_t>(k);
        const RGBValue value = palettes(palette, k + 1);
        const Channels parts = Split(value);
        colour_[lane] = value;
        wide_[lane] = parts;
        const auto red = static_cast<float>(parts.red);
        const auto green = static_cast<float>(parts.green);
        const auto blue = static_cast<float>(parts.blue);
        expanded_.base[k] =
            (red * red + green * green + blue * blue) * IndexScale + static_cast<float>(k);
        expanded_.red[k] = DotScale * red;
        expanded_.green[k] = DotScale * green;
        expanded_.blue[k] = DotScale * blue;
        compact_ = compact_ && value >= 0 && value <= LargestColor;
    }
}

TESSARINE_VECTOR_KERNEL void RgbPalette::FindNearest(Row& row) const {
    const bool anyOutside = !compact_ || scanRow<Candidates::Nearest>(expanded_, row);
    for (int c = 0; anyOutside && c < PictureSide; ++c) {
        if (!compact_ || !isCompact(row.pixel[c])) {
            // A value from outside the cube (or a palette colour outside it): the 64-bit keys
            // of the pixel-by-pixel search.
            PixelKeys keys;
            computeKeys(wide_.data(), row.pixel[c], keys);
            const std::int64_t best = leastKey(keys.wide);
            row.index[c] = indexOf(best);
            row.sum[c] = sumOf(best);
        }
    }
}

TESSARINE_VECTOR_KERNEL void RgbPalette::FindNearestTwo(Row& row) const {
    const bool anyOutside = !compact_ || scanRow<Candidates::NearestTwo>(expanded_, row);
    for (int c = 0; anyOutside && c < PictureSide; ++c) {
        if (!compact_ || !isCompact(row.pixel[c])) {
            PixelKeys keys;
            computeKeys(wide_.data(), row.pixel[c], keys);
            const std::int64_t best = leastKey(keys.wide);
            const std::int64_t second = leastKeyBut(keys.wide, best);
            row.index[c] = indexOf(best);
            row.sum[c] = sumOf(best);
            row.secondIndex[c] = indexOf(second);
            row.secondSum[c] = sumOf(second);
        }
    }
}

} // namespace tessarine::palette
