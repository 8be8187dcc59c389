#include "palette/Score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "palette/ColorDifference.h"
#include "palette/PaletteWorkers.h"

namespace tessarine::palette {

namespace {

constexpr std::size_t PixelCount = PictureSide * PictureSide;
// The nearest-rank 95th percentile of 1024 values: the ceil(0.95 * 1024) = 973rd.
constexpr std::size_t PercentileRank = 972;
// Below this mean chroma a picture counts as grey.
constexpr double GreyPictureChroma = 1.0;

// Copying cell by cell, row after row from the top left, the end of one row runs on into
// the start of the next: a change of colour there is a switch too.
int switchesOf(const ColorChoiceTable& choices, int palette) {
    int switches = 0;
    int previous = choices(palette, 1, 1);
    for (int row = 1; row <= PictureSide; ++row) {
        for (int column = 1; column <= PictureSide; ++column) {
            const int current = choices(palette, column, row);
            switches += current != previous;
            previous = current;
        }
    }
    return switches;
}

int isolatedOf(const ColorChoiceTable& choices, int palette) {
    int isolated = 0;
    for (int row = 1; row <= PictureSide; ++row) {
        for (int column = 1; column <= PictureSide; ++column) {
            const std::int16_t colour = choices(palette, column, row);
            const auto same = [&](int c, int r) {
                return c >= 1 && c <= PictureSide && r >= 1 && r <= PictureSide &&
                       choices(palette, c, r) == colour;
            };
            if (!same(column - 1, row) && !same(column + 1, row) && !same(column, row - 1) &&
                !same(column, row + 1)) {
                ++isolated;
            }
        }
    }
    return isolated;
}

// The distinct colours of a source picture in CIELAB, and which of them each pixel has.
struct SourceColours {
    std::vector<LabWithChroma> lab;
    std::array<std::size_t, PixelCount> ofPixel{};
};

SourceColours sourceColoursOf(const SourcePixels& source) {
    // An open-addressed table twice the size of the picture: colours are below 2^24, so -1
    // marks a free slot.
    constexpr std::size_t Slots = 2 * PixelCount;
    constexpr std::uint32_t Spread = 2654435761U; // Knuth's multiplier, to scatter the keys
    std::array<RGBValue, Slots> keys{};
    keys.fill(-1);
    std::array<std::size_t, Slots> indices{};
    SourceColours colours;
    colours.lab.reserve(PixelCount);
    for (std::size_t i = 0; i < PixelCount; ++i) {
        const RGBValue colour = source[i];
        std::size_t slot = (static_cast<std::uint32_t>(colour) * Spread >> 21) % Slots;
        while (keys[slot] != -1 && keys[slot] != colour) {
            slot = (slot + 1) % Slots;
        }
        if (keys[slot] == -1) {
            keys[slot] = colour;
            indices[slot] = colours.lab.size();
            colours.lab.push_back(WithChroma(ToLab(colour)));
        }
        colours.ofPixel[i] = indices[slot];
    }
    return colours;
}

} // namespace

double CombinedScore(double meanDeltaE, double p95DeltaE, double chromaRatio) {
    const double colour = chromaRatio < 1.0 ? ColourLossWeight * (1.0 - chromaRatio)
                                            : ColourGainWeight * (chromaRatio - 1.0);
    return meanDeltaE + WorstPatchWeight * p95DeltaE + colour;
}

std::array<PaletteScore, PaletteCount> ScorePalettes(const PaletteTable& palettes,
                                                     const SourcePixels& source,
                                                     const MappingResult& result) {
    // Every colour is turned into CIELAB once, with its chroma: each colour of the source
    // for all its pixels and all sixteen palettes, each palette colour for all the pixels
    // that take it.
    const SourceColours colours = sourceColoursOf(source);
    double sourceChroma = 0;
    for (std::size_t i = 0; i < PixelCount; ++i) {
        sourceChroma += colours.lab[colours.ofPixel[i]].chroma;
    }
    sourceChroma /= PixelCount;
    std::array<std::array<LabWithChroma, ColorsPerPalette>, PaletteCount> paletteLab{};
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            paletteLab[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(k - 1)] =
                WithChroma(ToLab(palettes(p, k)));
        }
    }

    std::array<PaletteScore, PaletteCount> scores{};
    ForEachPalette([&](int p) {
        const auto& paletteColours = paletteLab[static_cast<std::size_t>(p - 1)];
        // Pixels of one source colour that took the same palette colour have the same
        // difference; each such pair is measured once. A picture of flat areas has a few
        // dozen pairs, a photograph nearly one per pixel.
        std::vector<std::int16_t> pairOf(colours.lab.size() * ColorsPerPalette, -1);
        std::array<std::int16_t, PixelCount> pairOfPixel{};
        std::array<LabWithChroma, PixelCount> first{};
        std::array<LabWithChroma, PixelCount> second{};
        std::size_t pairs = 0;
        double resultChroma = 0;
        for (std::size_t i = 0; i < PixelCount; ++i) {
            const auto column = static_cast<int>(i % PictureSide) + 1;
            const auto row = static_cast<int>(i / PictureSide) + 1;
            const auto k = static_cast<std::size_t>(result.ColorChoice(p, column, row) - 1);
            std::int16_t& pair = pairOf[colours.ofPixel[i] * ColorsPerPalette + k];
            if (pair < 0) {
                pair = static_cast<std::int16_t>(pairs);
                first[pairs] = colours.lab[colours.ofPixel[i]];
                second[pairs] = paletteColours[k];
                ++pairs;
            }
            pairOfPixel[i] = pair;
            resultChroma += paletteColours[k].chroma;
        }
        std::array<double, PixelCount> pairDifferences{};
        Ciede2000Each(std::span(first).first(pairs), std::span(second).first(pairs),
                      std::span(pairDifferences).first(pairs));
        std::array<double, PixelCount> differences{};
        for (std::size_t i = 0; i < PixelCount; ++i) {
            differences[i] = pairDifferences[static_cast<std::size_t>(pairOfPixel[i])];
        }
        resultChroma /= PixelCount;

        PaletteScore& score = scores[static_cast<std::size_t>(p - 1)];
        score.errorTotal = result.PaletteError(p);
        score.meanDeltaE =
            std::accumulate(differences.begin(), differences.end(), 0.0) / PixelCount;
        std::nth_element(differences.begin(),
                         differences.begin() + static_cast<std::ptrdiff_t>(PercentileRank),
                         differences.end());
        score.p95DeltaE = differences[PercentileRank];
        score.chromaRatio = sourceChroma < GreyPictureChroma ? 1.0 : resultChroma / sourceChroma;
        score.score = CombinedScore(score.meanDeltaE, score.p95DeltaE, score.chromaRatio);
        score.switches = switchesOf(result.ColorChoice, p);
        score.isolatedCells = isolatedOf(result.ColorChoice, p);
    });
    return scores;
}

std::array<int, PaletteCount> RankByScore(const std::array<PaletteScore, PaletteCount>& scores) {
    std::array<int, PaletteCount> order{};
    std::iota(order.begin(), order.end(), 1);
    std::ranges::stable_sort(order, [&scores](int first, int second) {
        return scores[static_cast<std::size_t>(first - 1)].score <
               scores[static_cast<std::size_t>(second - 1)].score;
    });
    return order;
}

} // namespace tessarine::palette
