#include "palette/Mapping.h"

#include <cmath>
#include <cstdint>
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
constexpr std::int64_t BlueFactor = 65536;
constexpr std::int64_t GreenFactor = 256;
constexpr RGBValue LargestColor = 16777215;
// The padding lane lies this far out in blue, so its sum always exceeds every real one.
constexpr float PaddingBlue = 1.0e6f;

struct SplitColor {
    std::int64_t red;
    std::int64_t green;
    std::int64_t blue;
};

constexpr SplitColor split(std::int64_t value) {
    // Floor divisions by powers of two, as RGBSplit does them.
    const std::int64_t blue =
        (value >= 0) ? value / BlueFactor : -((-value + BlueFactor - 1) / BlueFactor);
    const std::int64_t rest = value - BlueFactor * blue;
    const std::int64_t green = rest / GreenFactor;
    return SplitColor{rest - GreenFactor * green, green, blue};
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
    channels.red[Lanes - 1] = 0;
    channels.green[Lanes - 1] = 0;
    channels.blue[Lanes - 1] = PaddingBlue;
}

// The exact sums of squared differences of one pixel against all colours of a palette,
// as doubles holding whole numbers.
struct PixelSums {
    double sum[ColorsPerPalette];
};

void computeSums(const PaletteChannels& channels, RGBValue pixel, PixelSums& sums) {
    const SplitColor parts = split(pixel);
    if (channels.compact && isCompact(pixel)) {
        const auto red = static_cast<float>(parts.red);
        const auto green = static_cast<float>(parts.green);
        const auto blue = static_cast<float>(parts.blue);
        alignas(64) float lanes[Lanes];
        for (int k = 0; k < Lanes; ++k) {
            const float dr = channels.red[k] - red;
            const float dg = channels.green[k] - green;
            const float db = channels.blue[k] - blue;
            lanes[k] = dr * dr + dg * dg + db * db;
        }
        for (int k = 0; k < ColorsPerPalette; ++k) {
            sums.sum[k] = lanes[k];
        }
        return;
    }
    // Any other value: blue may lie anywhere in -32768..32767, so the sums need 64 bits.
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const std::int64_t dr = channels.wide[k].red - parts.red;
        const std::int64_t dg = channels.wide[k].green - parts.green;
        const std::int64_t db = channels.wide[k].blue - parts.blue;
        sums.sum[k] = static_cast<double>(dr * dr + dg * dg + db * db);
    }
}

// The lowest-numbered colour with the least sum (0-based).
int nearestIndex(const PixelSums& sums) {
    int best = 0;
    double bestSum = sums.sum[0];
    for (int k = 1; k < ColorsPerPalette; ++k) {
        if (sums.sum[k] < bestSum) {
            bestSum = sums.sum[k];
            best = k;
        }
    }
    return best;
}

struct NearestTwo {
    int best;
    int second;
};

// The same scan as the plain mapping, on sums: a strictly smaller sum pushes the best down
// to second, one strictly smaller than the second replaces the second.
NearestTwo nearestTwo(const PixelSums& sums) {
    NearestTwo pair{0, 1};
    if (sums.sum[1] < sums.sum[0]) {
        pair = NearestTwo{1, 0};
    }
    double bestSum = sums.sum[pair.best];
    double secondSum = sums.sum[pair.second];
    for (int k = 2; k < ColorsPerPalette; ++k) {
        const double s = sums.sum[k];
        if (s < bestSum) {
            secondSum = bestSum;
            pair.second = pair.best;
            bestSum = s;
            pair.best = k;
        } else if (s < secondSum) {
            secondSum = s;
            pair.second = k;
        }
    }
    return pair;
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
    PixelSums sums;
    for (int p = 1; p <= PaletteCount; ++p) {
        loadPalette(palettes, p, channels);
        platform::PixelSurface* preview = previews[p - 1];
        double errorSum = 0;
        for (int r = 1; r <= PictureSide; ++r) {
            for (int c = 1; c <= PictureSide; ++c) {
                // Read anew for every palette: the source is never cached between palettes.
                const RGBValue pixel = source.GetPixel(c - 1, r - 1);
                computeSums(channels, pixel, sums);
                const int k = nearestIndex(sums);
                const double distance = std::sqrt(sums.sum[k]);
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

MappingResult MapSemiRandom(const PaletteTable& palettes, const platform::PixelSurface& source,
                            PreviewSurfaces previews, platform::UniformSource& random) {
    MappingResult result;
    PaletteChannels channels;
    PixelSums sums;
    for (int p = 1; p <= PaletteCount; ++p) {
        loadPalette(palettes, p, channels);
        platform::PixelSurface* preview = previews[p - 1];
        double errorSum = 0;
        for (int r = 1; r <= PictureSide; ++r) {
            for (int c = 1; c <= PictureSide; ++c) {
                const RGBValue pixel = source.GetPixel(c - 1, r - 1);
                computeSums(channels, pixel, sums);
                const NearestTwo pair = nearestTwo(sums);
                const double bestDistance = std::sqrt(sums.sum[pair.best]);
                const double secondDistance = std::sqrt(sums.sum[pair.second]);
                const float u = random.NextUniform();
                const bool nearest = KeepsNearest(bestDistance, secondDistance, u);
                const int k = nearest ? pair.best : pair.second;
                const double distance = nearest ? bestDistance : secondDistance;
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
