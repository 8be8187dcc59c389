#include "palette/Mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "palette/Color.h"

namespace tessarine::palette {

// Both mappings compare a pixel with a palette colour by the exact whole-number sum of the
// squared channel differences instead of by the distance itself. The square root is
// monotone, and for sums below 2^33 two different sums never share a rounded root, so
// "strictly nearer" means the same for sums and for distances. Likewise a distance below
// 500 is a sum below 250,000, and where at least one colour lies within 500 (always, for a
// colour of the cube or the -1 of a failed read) the nearest colours are the same whether
// the scan starts at 500 or at no limit. The root is then taken once, of the chosen sum;
// it equals RGBDiff, which takes the root of the same exact sum.
namespace {

// Fifteen colours padded to sixteen lanes, so that the sum loop vectorises as a whole.
constexpr int Lanes = 16;
constexpr RGBValue LargestColor = 16777215;
// The padding lane lies this far out in blue, so its sum always exceeds every real one.
constexpr float PaddingBlue = 1.0e6f;

struct SplitColor {
    std::int64_t red;
    std::int64_t green;
    std::int64_t blue;
};

// For a 32-bit value the floor divisions by 65536 and 256 are arithmetic shifts and the
// remainders are the low bits, for negative values as well.
constexpr SplitColor split(RGBValue value) {
    constexpr RGBValue LowByte = 0xFF;
    return SplitColor{value & LowByte, (value >> 8) & LowByte, value >> 16};
}

// A colour of the cube or a failed read: every channel difference against a colour of the
// cube lies in -256..255 and the sum of squares below 2^18, exact even in single precision.
constexpr bool isCompact(RGBValue value) {
    return value >= -1 && value <= LargestColor;
}

// One palette taken apart once, before its pixels are visited.
struct PaletteChannels {
    alignas(64) float red[Lanes];
    alignas(64) float green[Lanes];
    alignas(64) float blue[Lanes];
    alignas(64) float index[Lanes]; // 0..15, the low part of each key
    SplitColor wide[ColorsPerPalette];
    RGBValue colour[ColorsPerPalette];
    bool compact;
};

void loadPalette(const PaletteTable& palettes, int palette, PaletteChannels& channels) {
    channels.compact = true;
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const RGBValue value = palettes(palette, k + 1);
        const SplitColor parts = split(value);
        channels.colour[k] = value;
        channels.wide[k] = parts;
        channels.red[k] = static_cast<float>(parts.red);
        channels.green[k] = static_cast<float>(parts.green);
        channels.blue[k] = static_cast<float>(parts.blue);
        channels.compact = channels.compact && value >= 0 && value <= LargestColor;
    }
    for (int k = 0; k < Lanes; ++k) {
        channels.index[k] = static_cast<float>(k);
    }
    channels.red[Lanes - 1] = 0;
    channels.green[Lanes - 1] = 0;
    channels.blue[Lanes - 1] = PaddingBlue;
}

// What the scans compare: for colour k (0-based) the key sum * 16 + k, where sum is the
// exact sum of squared differences. Keys order colours by sum first and by number second,
// so the least key is the lowest-numbered colour at the least distance, and every key is
// distinct. For a colour of the cube or a failed read the sum lies below 2^18 and the key
// below 2^22, exact in single precision, which lets the sixteen lanes run four at a time.
constexpr int IndexBits = 4;
constexpr float IndexScale = 16.0f;

struct PixelKeys {
    alignas(64) float compact[Lanes];
    std::int64_t wide[Lanes];
    bool isWide;
};

inline void computeKeys(const PaletteChannels& channels, RGBValue pixel, PixelKeys& keys) {
    const SplitColor parts = split(pixel);
    keys.isWide = !(channels.compact && isCompact(pixel));
    if (!keys.isWide) {
        const auto red = static_cast<float>(parts.red);
        const auto green = static_cast<float>(parts.green);
        const auto blue = static_cast<float>(parts.blue);
        // Computed into a local array, which the compiler knows aliases nothing, so that the
        // loop runs on whole vector registers.
        alignas(64) float lanes[Lanes];
        for (int k = 0; k < Lanes; ++k) {
            const float dr = channels.red[k] - red;
            const float dg = channels.green[k] - green;
            const float db = channels.blue[k] - blue;
            lanes[k] = (dr * dr + dg * dg + db * db) * IndexScale + channels.index[k];
        }
        std::copy(std::begin(lanes), std::end(lanes), std::begin(keys.compact));
        return;
    }
    // Any other value: blue may lie anywhere in -32768..32767, so the sums need 64 bits
    // (below 2^33, the keys below 2^37).
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const std::int64_t dr = channels.wide[k].red - parts.red;
        const std::int64_t dg = channels.wide[k].green - parts.green;
        const std::int64_t db = channels.wide[k].blue - parts.blue;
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

struct Candidate {
    int index;  // 0-based colour number
    double sum; // the exact sum of squared differences, a whole number
};

Candidate candidateOf(std::int64_t key) {
    return Candidate{static_cast<int>(key & (Lanes - 1)), static_cast<double>(key >> IndexBits)};
}

Candidate nearest(const PixelKeys& keys) {
    if (keys.isWide) {
        return candidateOf(leastKey(keys.wide));
    }
    return candidateOf(static_cast<std::int64_t>(leastKey(keys.compact)));
}

struct NearestTwo {
    Candidate best;
    Candidate second;
};

// The best is the lowest-numbered colour at the least distance, the second the
// lowest-numbered at the least distance among the other fourteen: what the plain scan
// leaves in its best and second.
NearestTwo nearestTwo(const PixelKeys& keys) {
    if (keys.isWide) {
        const std::int64_t best = leastKey(keys.wide);
        return NearestTwo{candidateOf(best), candidateOf(leastKeyBut(keys.wide, best))};
    }
    const float best = leastKey(keys.compact);
    const float second = leastKeyBut(keys.compact, best);
    return NearestTwo{candidateOf(static_cast<std::int64_t>(best)),
                      candidateOf(static_cast<std::int64_t>(second))};
}

// MapClosest scans a whole row at once, with the pixels in the lanes and the colours one
// after the other. Expanding the sum of squares,
//     16 * sum + k = 16 * |colour|^2 + k - 32 * (colour . pixel) + 16 * |pixel|^2,
// and the last term is the same for every colour, so the least of
//     base(k) - 32 * (colour . pixel),   base(k) = 16 * |colour|^2 + k,
// names the same colour as the least key; adding 16 * |pixel|^2 back gives the key itself.
// For a palette of the cube and a pixel of the cube or -1, every term is a whole number:
// base below 3.2e6, each product of the dot product at most 32 * 255 * 255 in size, the
// partial sums between -6.3e6 and 3.2e6 and the key below 2^22, all within 2^24 and exact in
// single precision whatever the order of the additions. The key's low four bits are k, so
// no two colours tie.
struct ExpandedPalette {
    float base[ColorsPerPalette];
    float red[ColorsPerPalette]; // -32 * red of the colour, and so on
    float green[ColorsPerPalette];
    float blue[ColorsPerPalette];
};

void loadExpanded(const PaletteChannels& channels, ExpandedPalette& expanded) {
    constexpr float DotScale = -2.0f * IndexScale;
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const float red = channels.red[k];
        const float green = channels.green[k];
        const float blue = channels.blue[k];
        expanded.base[k] =
            (red * red + green * green + blue * blue) * IndexScale + channels.index[k];
        expanded.red[k] = DotScale * red;
        expanded.green[k] = DotScale * green;
        expanded.blue[k] = DotScale * blue;
    }
}

// One row of the source and what was chosen for it.
struct RowScan {
    RGBValue pixel[PictureSide];
    int index[PictureSide];  // 0-based colour number
    double sum[PictureSide]; // its exact sum of squared differences
};

// The chosen colour of every pixel of the row that is a colour of the cube or -1, for a
// palette of the cube. Other pixels are scanned as black here and chosen anew by the caller.
// Every loop runs over the 32 pixels in lockstep, so that each vectorises whole.
inline bool scanRow(const ExpandedPalette& expanded, RowScan& row) {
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
    float least[PictureSide];
    for (int c = 0; c < PictureSide; ++c) {
        least[c] = smallerOf(smallerOf(keyOf(0, c), keyOf(1, c)), keyOf(2, c));
    }
    static_assert(ColorsPerPalette % 3 == 0);
    for (int k = 3; k < ColorsPerPalette; k += 3) {
        for (int c = 0; c < PictureSide; ++c) {
            least[c] = smallerOf(
                least[c], smallerOf(smallerOf(keyOf(k, c), keyOf(k + 1, c)), keyOf(k + 2, c)));
        }
    }
    for (int c = 0; c < PictureSide; ++c) {
        const float pixelTerm =
            (red[c] * red[c] + green[c] * green[c] + blue[c] * blue[c]) * IndexScale;
        const auto key = static_cast<std::int32_t>(least[c] + pixelTerm);
        row.index[c] = key & (Lanes - 1);
        row.sum[c] = static_cast<double>(key >> IndexBits);
    }
    return outside != 0;
}

void finishPalette(MappingResult& result, int palette, double errorSum,
                   platform::PixelSurface* preview) {
    result.PaletteError(palette) = std::sqrt(errorSum);
    if (preview != nullptr) {
        preview->Refresh();
    }
}

} // namespace

double FifthPower(double distance) {
    const double square = distance * distance;
    return square * square * distance;
}

bool KeepsNearest(double bestDistance, double secondDistance, float u) {
    const double bestPower = FifthPower(bestDistance);
    const double secondPower = FifthPower(secondDistance);
    return (bestPower + secondPower) * static_cast<double>(u) > bestPower;
}

MappingResult MapClosest(const PaletteTable& palettes, const platform::PixelSurface& source,
                         PreviewSurfaces previews) {
    MappingResult result;
    PaletteChannels channels;
    ExpandedPalette expanded;
    RowScan row;
    for (int p = 1; p <= PaletteCount; ++p) {
        loadPalette(palettes, p, channels);
        loadExpanded(channels, expanded);
        platform::PixelSurface* preview = previews[p - 1];
        double errorSum = 0;
        for (int r = 1; r <= PictureSide; ++r) {
            // Read anew for every palette: the source is never cached between palettes. A
            // row is read whole, left to right, before any of its pixels is drawn; each write
            // goes to a position already read, so this is the order the plain scan sees too.
            for (int c = 1; c <= PictureSide; ++c) {
                row.pixel[c - 1] = source.GetPixel(c - 1, r - 1);
            }
            const bool anyOutside = !channels.compact || scanRow(expanded, row);
            for (int c = 0; anyOutside && c < PictureSide; ++c) {
                if (!channels.compact || !isCompact(row.pixel[c])) {
                    // A value from outside the cube (or a palette colour outside it): the
                    // 64-bit keys of the pixel-by-pixel scan.
                    PixelKeys keys;
                    computeKeys(channels, row.pixel[c], keys);
                    const Candidate chosen = nearest(keys);
                    row.index[c] = chosen.index;
                    row.sum[c] = chosen.sum;
                }
            }
            for (int c = 1; c <= PictureSide; ++c) {
                const int index = row.index[c - 1];
                result.ColorChoice(p, c, r) = static_cast<std::int16_t>(index + 1);
                if (preview != nullptr) {
                    preview->SetPixel(c - 1, r - 1, channels.colour[index]);
                }
            }
            // The distances of a row are squared and added once the row is drawn, still in
            // column order, so the sum comes out as if each were added at its pixel; the slow
            // square roots then stay off the path from one pixel read to the next.
            for (const double sum : row.sum) {
                const double distance = std::sqrt(sum);
                errorSum += distance * distance;
            }
        }
        finishPalette(result, p, errorSum, preview);
    }
    return result;
}

MappingResult MapSemiRandom(const PaletteTable& palettes, const platform::PixelSurface& source,
                            PreviewSurfaces previews, platform::UniformSource& random) {
    MappingResult result;
    PaletteChannels channels;
    PixelKeys keys;
    for (int p = 1; p <= PaletteCount; ++p) {
        loadPalette(palettes, p, channels);
        platform::PixelSurface* preview = previews[p - 1];
        double errorSum = 0;
        for (int r = 1; r <= PictureSide; ++r) {
            for (int c = 1; c <= PictureSide; ++c) {
                const RGBValue pixel = source.GetPixel(c - 1, r - 1);
                computeKeys(channels, pixel, keys);
                const NearestTwo pair = nearestTwo(keys);
                const double bestDistance = std::sqrt(pair.best.sum);
                const double secondDistance = std::sqrt(pair.second.sum);
                const float u = random.NextUniform();
                const bool keepsNearest = KeepsNearest(bestDistance, secondDistance, u);
                const int k = keepsNearest ? pair.best.index : pair.second.index;
                const double distance = keepsNearest ? bestDistance : secondDistance;
                errorSum += distance * distance;
                result.ColorChoice(p, c, r) = static_cast<std::int16_t>(k + 1);
                if (preview != nullptr) {
                    preview->SetPixel(c - 1, r - 1, channels.colour[k]);
                }
            }
        }
        finishPalette(result, p, errorSum, preview);
    }
    return result;
}

} // namespace tessarine::palette
