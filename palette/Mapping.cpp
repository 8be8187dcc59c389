#include "palette/Mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "palette/Color.h"
#include "palette/VectorKernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The low four bits of a key hold a colour's 0-based number; the wide keys of the
// pixel-by-pixel scan pad the fifteen colours to sixteen with the largest key.
constexpr int Lanes = 16;
constexpr RGBValue LargestColor = 16777215;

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
    float red[ColorsPerPalette];
    float green[ColorsPerPalette];
    float blue[ColorsPerPalette];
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
}

// What the pixel-by-pixel scan compares, for a pixel outside the cube or a palette colour
// outside it: for colour k (0-based) the key sum * 16 + k, where sum is the exact sum of
// squared differences. Keys order colours by sum first and by number second, so the least
// key is the lowest-numbered colour at the least distance, and every key is distinct. Blue
// may lie anywhere in -32768..32767, so the sums need 64 bits (below 2^33, the keys below
// 2^37).
constexpr int IndexBits = 4;
constexpr float IndexScale = 16.0f;

struct PixelKeys {
    std::int64_t wide[Lanes];
};

inline void computeKeys(const PaletteChannels& channels, RGBValue pixel, PixelKeys& keys) {
    const SplitColor parts = split(pixel);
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
    return candidateOf(leastKey(keys.wide));
}

struct NearestTwo {
    Candidate best;
    Candidate second;
};

// The best is the lowest-numbered colour at the least distance, the second the
// lowest-numbered at the least distance among the other fourteen: what the plain scan
// leaves in its best and second.
NearestTwo nearestTwo(const PixelKeys& keys) {
    const std::int64_t best = leastKey(keys.wide);
    return NearestTwo{candidateOf(best), candidateOf(leastKeyBut(keys.wide, best))};
}

// Both mappings scan a whole row at once, with the pixels in the lanes and the colours one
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
            (red * red + green * green + blue * blue) * IndexScale + static_cast<float>(k);
        expanded.red[k] = DotScale * red;
        expanded.green[k] = DotScale * green;
        expanded.blue[k] = DotScale * blue;
    }
}

// One row of the source and the nearest two colours of each of its pixels (the closest
// mapping fills in the nearest only).
struct RowScan {
    RGBValue pixel[PictureSide];
    int index[PictureSide];       // 0-based number of the nearest colour
    double sum[PictureSide];      // its exact sum of squared differences
    int secondIndex[PictureSide]; // the same for the second nearest
    double secondSum[PictureSide];
};

// Which scans a row needs: the nearest colour only, or the nearest two.
enum class Candidates { Nearest, NearestTwo };

// The nearest colour (and, where asked, the second nearest) of every pixel of the row that
// is a colour of the cube or -1, for a palette of the cube. Other pixels are scanned as black
// here and chosen anew by the caller; the result tells whether there are any. Every loop
// runs over the 32 pixels in lockstep, so that each vectorises whole, and is short enough
// that the compiler vectorises it rather than unrolling it at every optimisation level.
template <Candidates wanted>
[[gnu::always_inline]] inline bool scanRow(const ExpandedPalette& expanded, RowScan& row) {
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

// The square roots of two sums. The root is correctly rounded, so two at a time in one
// instruction gives the bits of std::sqrt; std::sqrt itself stays scalar for the sake of
// errno, although these sums are never negative.
inline void rootPair(const double* sums, double* roots) {
#if defined(__SSE2__)
    _mm_storeu_pd(roots, _mm_sqrt_pd(_mm_loadu_pd(sums)));
#else
    roots[0] = std::sqrt(sums[0]);
    roots[1] = std::sqrt(sums[1]);
#endif
}

// The row scans compiled twice (TESSARINE_VECTOR_KERNEL); every value of a scan is a whole
// number, exact in single precision, so eight lanes give the same keys as four.
TESSARINE_VECTOR_KERNEL bool scanNearest(const ExpandedPalette& expanded, RowScan& row) {
    return scanRow<Candidates::Nearest>(expanded, row);
}

TESSARINE_VECTOR_KERNEL bool scanNearestTwo(const ExpandedPalette& expanded, RowScan& row) {
    return scanRow<Candidates::NearestTwo>(expanded, row);
}

// The squares of the roots of two sums, each rounded as a multiplication rounds it.
inline void squarePair(const double* sums, double* squares) {
    double roots[2];
    rootPair(sums, roots);
    squares[0] = roots[0] * roots[0];
    squares[1] = roots[1] * roots[1];
}

// Reads row r (1-based) whole, left to right. Read anew for every palette: the source is
// never cached between palettes. Each later write goes to a position already read, so this
// is the order the plain scan sees too.
inline void readRow(const platform::PixelSurface& source, int r, RowScan& row) {
    for (int c = 1; c <= PictureSide; ++c) {
        row.pixel[c - 1] = source.GetPixel(c - 1, r - 1);
    }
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
            readRow(source, r, row);
            const bool anyOutside = !channels.compact || scanNearest(expanded, row);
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
            // The choices and colours of the row first, so that the loop of writes holds
            // nothing but the calls.
            RGBValue drawn[PictureSide];
            for (int c = 1; c <= PictureSide; ++c) {
                const int index = row.index[c - 1];
                result.ColorChoice(p, c, r) = static_cast<std::int16_t>(index + 1);
                drawn[c - 1] = channels.colour[index];
            }
            // The distances of a row are squared and added once the row is drawn, still in
            // column order, so the sum comes out as if each were added at its pixel. The
            // slow roots are taken two at a time between the writes, where they run while
            // the calls do.
            double squares[PictureSide];
            if (preview != nullptr) {
                for (int c = 0; c < PictureSide; c += 2) {
                    preview->SetPixel(c, r - 1, drawn[c]);
                    squarePair(row.sum + c, squares + c);
                    preview->SetPixel(c + 1, r - 1, drawn[c + 1]);
                }
            } else {
                for (int c = 0; c < PictureSide; c += 2) {
                    squarePair(row.sum + c, squares + c);
                }
            }
            for (const double square : squares) {
                errorSum += square;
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
    ExpandedPalette expanded;
    RowScan row;
    for (int p = 1; p <= PaletteCount; ++p) {
        loadPalette(palettes, p, channels);
        loadExpanded(channels, expanded);
        platform::PixelSurface* preview = previews[p - 1];
        double errorSum = 0;
        for (int r = 1; r <= PictureSide; ++r) {
            readRow(source, r, row);
            const bool anyOutside = !channels.compact || scanNearestTwo(expanded, row);
            for (int c = 0; anyOutside && c < PictureSide; ++c) {
                if (!channels.compact || !isCompact(row.pixel[c])) {
                    PixelKeys keys;
                    computeKeys(channels, row.pixel[c], keys);
                    const NearestTwo pair = nearestTwo(keys);
                    row.index[c] = pair.best.index;
                    row.sum[c] = pair.best.sum;
                    row.secondIndex[c] = pair.second.index;
                    row.secondSum[c] = pair.second.sum;
                }
            }
            // The draws, one per pixel in column order, and between them the two roots of
            // each pixel, which run alongside the calls. Then everything else for the row at
            // once: the squares and the terms of the decision, multiplied in the order of
            // FifthPower and KeepsNearest, and the decisions themselves.
            float draws[PictureSide];
            double bestDistance[PictureSide];
            double secondDistance[PictureSide];
            for (int c = 0; c < PictureSide; c += 2) {
                draws[c] = random.NextUniform();
                rootPair(row.sum + c, bestDistance + c);
                rootPair(row.secondSum + c, secondDistance + c);
                draws[c + 1] = random.NextUniform();
            }
            double bestSquare[PictureSide];
            double secondSquare[PictureSide];
            double bestPower[PictureSide];
            double bothPowers[PictureSide];
            for (int c = 0; c < PictureSide; ++c) {
                bestSquare[c] = bestDistance[c] * bestDistance[c];
                secondSquare[c] = secondDistance[c] * secondDistance[c];
                bestPower[c] = bestSquare[c] * bestSquare[c] * bestDistance[c];
                bothPowers[c] =
                    bestPower[c] + secondSquare[c] * secondSquare[c] * secondDistance[c];
            }
            int chosen[PictureSide];
            double squares[PictureSide];
            for (int c = 0; c < PictureSide; ++c) {
                const bool keepsNearest =
                    bothPowers[c] * static_cast<double>(draws[c]) > bestPower[c];
                chosen[c] = keepsNearest ? row.index[c] : row.secondIndex[c];
                squares[c] = keepsNearest ? bestSquare[c] : secondSquare[c];
            }
            for (int c = 1; c <= PictureSide; ++c) {
                const int k = chosen[c - 1];
                result.ColorChoice(p, c, r) = static_cast<std::int16_t>(k + 1);
                if (preview != nullptr) {
                    preview->SetPixel(c - 1, r - 1, channels.colour[k]);
                }
            }
            // Added in column order once no call lies between one addition and the next,
            // so the running sum stays in a register.
            for (const double square : squares) {
                errorSum += square;
            }
        }
        finishPalette(result, p, errorSum, preview);
    }
    return result;
}

} // namespace tessarine::palette
