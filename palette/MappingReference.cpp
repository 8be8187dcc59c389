#include "palette/MappingReference.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "palette/Color.h"

namespace tessarine::palette {
namespace {

// Larger than any distance between two colours of the cube (at most 255 * sqrt 3 = 441.67),
// and than any distance from the -1 of a failed pixel read (below 443).
constexpr double StartingDistance = 500.0;
constexpr double Unlimited = std::numeric_limits<double>::infinity();
constexpr std::int16_t NoColor = 0;

struct NearestPair {
    double bestDistance;
    double secondDistance;
    std::int16_t bestNumber;
    std::int16_t secondNumber;
};

// The scan over colours 1..15 of one palette: a strictly nearer colour pushes the best down
// to second, a colour strictly nearer than the second only replaces the second.
NearestPair scanColors(const PaletteTable& palettes, int palette, RGBValue pixel,
                       double startingDistance) {
    NearestPair pair{startingDistance, startingDistance, NoColor, NoColor};
    for (std::int16_t k = 1; k <= ColorsPerPalette; ++k) {
        const double d = RGBDiff(pixel, palettes(palette, k));
        if (d < pair.bestDistance) {
            pair.secondDistance = pair.bestDistance;
            pair.secondNumber = pair.bestNumber;
            pair.bestDistance = d;
            pair.bestNumber = k;
        } else if (d < pair.secondDistance) {
            pair.secondDistance = d;
            pair.secondNumber = k;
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

MappingResult MapClosestReference(const PaletteTable& palettes,
                                  const platform::PixelSurface& source, PreviewSurfaces previews) {
    MappingResult result;
    for (int p = 1; p <= PaletteCount; ++p) {
        platform::PixelSurface* preview = previews[p - 1];
        double errorSum = 0;
        for (int r = 1; r <= PictureSide; ++r) {
            for (int c = 1; c <= PictureSide; ++c) {
                const RGBValue pixel = source.GetPixel(c - 1, r - 1);
                double best = StartingDistance;
                std::int16_t chosen = NoColor;
                for (std::int16_t k = 1; k <= ColorsPerPalette; ++k) {
                    const double d = RGBDiff(pixel, palettes(p, k));
                    if (d < best) {
                        best = d;
                        chosen = k;
                    }
                }
                if (chosen == NoColor) {
                    // Only a surface that hands out values far outside the colour cube gets
                    // here. The pixel still takes its nearest colour, so that every choice
                    // names a colour and the error measures the colours really drawn.
                    best = Unlimited;
                    for (std::int16_t k = 1; k <= ColorsPerPalette; ++k) {
                        const double d = RGBDiff(pixel, palettes(p, k));
                        if (d < best) {
                            best = d;
                            chosen = k;
                        }
                    }
                }
                result.ColorChoice(p, c, r) = chosen;
                errorSum += best * best;
                if (preview != nullptr) {
                    preview->SetPixel(c - 1, r - 1, palettes(p, chosen));
                }
            }
        }
        finishPalette(result, p, errorSum, preview);
    }
    return result;
}

MappingResult MapSemiRandomReference(const PaletteTable& palettes,
                                     const platform::PixelSurface& source, PreviewSurfaces previews,
                                     platform::UniformSource& random) {
    MappingResult result;
    for (int p = 1; p <= PaletteCount; ++p) {
        platform::PixelSurface* preview = previews[p - 1];
        double errorSum = 0;
        for (int r = 1; r <= PictureSide; ++r) {
            for (int c = 1; c <= PictureSide; ++c) {
                const RGBValue pixel = source.GetPixel(c - 1, r - 1);
                NearestPair pair = scanColors(palettes, p, pixel, StartingDistance);
                if (pair.bestNumber == NoColor || pair.secondNumber == NoColor) {
                    // Fewer than two colours lie within the starting distance, which only a
                    // value far outside the colour cube can cause: choose between the two
                    // truly nearest colours instead of a number left over from nothing.
                    pair = scanColors(palettes, p, pixel, Unlimited);
                }
                const float u = random.NextUniform();
                const bool nearest = KeepsNearest(pair.bestDistance, pair.secondDistance, u);
                const std::int16_t chosen = nearest ? pair.bestNumber : pair.secondNumber;
                const double distance = nearest ? pair.bestDistance : pair.secondDistance;
                result.ColorChoice(p, c, r) = chosen;
                errorSum += distance * distance;
                if (preview != nullptr) {
                    preview->SetPixel(c - 1, r - 1, palettes(p, chosen));
                }
            }
        }
        finishPalette(result, p, errorSum, preview);
    }
    return result;
}

} // namespace tessarine::palette
