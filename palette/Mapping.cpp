#include "palette/Mapping.h"

#include <cmath>
#include <cstdint>

#include "palette/Color.h"
#include "palette/NearestColor.h"

namespace tessarine::palette {

// Both mappings find each pixel's nearest colours by FindNearest over a row of RGB values,
// which gives the exact sums of squared differences; the root is then taken once, of the
// chosen sum, and equals RGBDiff, which takes the root of the same exact sum.
namespace {

// The square of the root of a sum, each rounded as its operation rounds it.
inline double squareOfRoot(double sum) {
    const double root = std::sqrt(sum);
    return root * root;
}

// One row of the source and what the search found for it.
struct RowSearch {
    RgbNumbersDistance::Row pixel;
    Found<PictureSide> found;
};

// Reads row r (1-based) whole, left to right. Read anew for every palette: the source is
// never cached between palettes. Each later write goes to a position already read, so this
// is the order the plain scan sees too.
inline void readRow(const platform::PixelSurface& source, int r, RowSearch& row) {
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
    RowSearch row;
    for (int p = 1; p <= PaletteCount; ++p) {
        const RgbNumbersDistance colours(palettes, p);
        platform::PixelSurface* preview = previews[p - 1];
        double errorSum = 0;
        for (int r = 1; r <= PictureSide; ++r) {
            readRow(source, r, row);
            colours.FindNearest(row.pixel, row.found);
            // The choices and colours of the row first, so that the loop of writes holds
            // nothing but the calls.
            RGBValue drawn[PictureSide];
            for (int c = 1; c <= PictureSide; ++c) {
                const int index = row.found.index[c - 1];
                result.ColorChoice(p, c, r) = static_cast<std::int16_t>(index + 1);
                drawn[c - 1] = colours.Colour(index);
            }
            // The distances of a row are squared and added once the row is drawn, still in
            // column order, so the sum comes out as if each were added at its pixel. The slow
            // roots of the sums are taken two at a time between the writes, where they run
            // while the calls do; each root is squared as a multiplication rounds it.
            const double* sums = row.found.distance;
            double squares[PictureSide];
            if (preview != nullptr) {
                for (int c = 0; c < PictureSide; c += 2) {
                    preview->SetPixel(c, r - 1, drawn[c]);
                    squares[c] = squareOfRoot(sums[c]);
                    squares[c + 1] = squareOfRoot(sums[c + 1]);
                    preview->SetPixel(c + 1, r - 1, drawn[c + 1]);
                }
            } else {
                for (int c = 0; c < PictureSide; ++c) {
                    squares[c] = squareOfRoot(sums[c]);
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
    RowSearch row;
    for (int p = 1; p <= PaletteCount; ++p) {
        const RgbNumbersDistance colours(palettes, p);
        platform::PixelSurface* preview = previews[p - 1];
        double errorSum = 0;
        for (int r = 1; r <= PictureSide; ++r) {
            readRow(source, r, row);
            colours.FindNearestTwo(row.pixel, row.found);
            // The draws, one per pixel in column order, and between them the roots of the
            // sums, which run alongside the calls. Then everything else for the row at once:
            // the squares and the terms of the decision, multiplied in the order of
            // FifthPower and KeepsNearest, and the decisions themselves.
            float draws[PictureSide];
            double bestDistance[PictureSide];
            double secondDistance[PictureSide];
            for (int c = 0; c < PictureSide; c += 2) {
                draws[c] = random.NextUniform();
                bestDistance[c] = std::sqrt(row.found.distance[c]);
                bestDistance[c + 1] = std::sqrt(row.found.distance[c + 1]);
                secondDistance[c] = std::sqrt(row.found.secondDistance[c]);
                secondDistance[c + 1] = std::sqrt(row.found.secondDistance[c + 1]);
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
                chosen[c] = keepsNearest ? row.found.index[c] : row.found.secondIndex[c];
                squares[c] = keepsNearest ? bestSquare[c] : secondSquare[c];
            }
            for (int c = 1; c <= PictureSide; ++c) {
                const int k = chosen[c - 1];
                result.ColorChoice(p, c, r) = static_cast<std::int16_t>(k + 1);
                if (preview != nullptr) {
                    preview->SetPixel(c - 1, r - 1, colours.Colour(k));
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
