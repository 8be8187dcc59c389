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

} // namespace

double CombinedScore(double meanDeltaE, double p95DeltaE, double chromaRatio) {
    const double colour = chromaRatio < 1.0 ? ColourLossWeight * (1.0 - chromaRatio)
                                            : ColourGainWeight * (chromaRatio - 1.0);
    return meanDeltaE + WorstPatchWeight * p95DeltaE + colour;
}

namespace {

// The source in CIELAB, each of its distinct colours once with its chroma, which pixel has
// which, and the mean chroma, which every palette's score reads.
struct SourceLab {
    std::vector<LabWithChroma> colours;
    std::array<std::size_t, PixelCount> ofPixel{};
    double chroma = 0;
};

SourceLab sourceLabOf(const SourcePixels& source) {
    // An open-addressed table twice the size of the picture: colours are below 2^24, so -1
    // marks a free slot.
    constexpr std::size_t Slots = 2 * PixelCount;
    constexpr std::uint32_t Spread = 2654435761U; // Knuth's multiplier, to scatter the keys
    constexpr int SlotBits = 11;                  // Slots = 2^11
    std::array<RGBValue, Slots> keys{};
    keys.fill(-1);
    std::array<std::size_t, Slots> indices{};
    SourceLab lab;
    lab.colours.reserve(PixelCount);
    for (std::size_t i = 0; i < PixelCount; ++i) {
        const RGBValue colour = source[i];
        std::size_t slot = (static_cast<std::uint32_t>(colour) * Spread) >> (32 - SlotBits);
        while (keys[slot] != -1 && keys[slot] != colour) {
            slot = (slot + 1) % Slots;
        }
        if (keys[slot] == -1) {
            keys[slot] = colour;
            indices[slot] = lab.colours.size();
            lab.colours.push_back(WithChroma(ToLab(colour)));
        }
        lab.ofPixel[i] = indices[slot];
        lab.chroma += lab.colours[indices[slot]].chroma;
    }
    lab.chroma /= PixelCount;
    return lab;
}

// Every figure but the error total, which the mapping measured.
PaletteScore scoreOf(const PaletteTable& palettes, const SourceLab& source,
                     const ColorChoiceTable& choices, int p) {
    // Each palette colour is turned into CIELAB once, for all the pixels that take it.
    std::array<LabWithChroma, ColorsPerPalette> colours{};
    for (std::size_t k = 0; k < colours.size(); ++k) {
        colours[k] = WithChroma(ToLab(palettes(p, static_cast<int>(k) + 1)));
    }
    // Pixels of one source colour that took the same palette colour have the same
    // difference; each such pair is measured once, and all of them in one run. A picture of
    // flat areas has a few dozen pairs, a photograph nearly one per pixel.
    std::vector<std::int16_t> pairOf(source.colours.size() * ColorsPerPalette, -1);
    std::array<std::int16_t, PixelCount> pairOfPixel{};
    std::array<LabWithChroma, PixelCount> first{};
    std::array<LabWithChroma, PixelCount> second{};
    std::size_t pairs = 0;
    double resultChroma = 0;
    for (std::size_t i = 0; i < PixelCount; ++i) {
        const auto column = static_cast<int>(i % PictureSide) + 1;
        const auto row = static_cast<int>(i / PictureSide) + 1;
        const auto k = static_cast<std::size_t>(choices(p, column, row) - 1);
        std::int16_t& pair = pairOf[source.ofPixel[i] * ColorsPerPalette + k];
        if (pair < 0) {
            pair = static_cast<std::int16_t>(pairs);
            first[pairs] = source.colours[source.ofPixel[i]];
            second[pairs] = colours[k];
            ++pairs;
        }
        pairOfPixel[i] = pair;
        resultChroma += colours[k].chroma;
    }
    resultChroma /= PixelCount;
    std::array<double, PixelCount> pairDifferences{};
    Ciede2000Each(std::span(first).first(pairs), std::span(second).first(pairs),
                  std::span(pairDifferences).first(pairs));
    std::array<double, PixelCount> differences{};
    for (std::size_t i = 0; i < PixelCount; ++i) {
        differences[i] = pairDifferences[static_cast<std::size_t>(pairOfPixel[i])];
    }

    PaletteScore score;
    score.meanDeltaE = std::accumulate(differences.begin(), differences.end(), 0.0) / PixelCount;
    std::nth_element(differences.begin(),
                     differences.begin() + static_cast<std::ptrdiff_t>(PercentileRank),
                     differences.end());
    score.p95DeltaE = differences[PercentileRank];
    score.chromaRatio = source.chroma < GreyPictureChroma ? 1.0 : resultChroma / source.chroma;
    score.score = CombinedScore(score.meanDeltaE, score.p95DeltaE, score.chromaRatio);
    score.switches = switchesOf(choices, p);
    score.isolatedCells = isolatedOf(choices, p);
    return score;
}

} // namespace

std::array<PaletteScore, PaletteCount> ScorePalettes(const PaletteTable& palettes,
                                                     const SourcePixels& source,
                                                     const MappingResult& result) {
    const SourceLab sourceLab = sourceLabOf(source);
    std::array<PaletteScore, PaletteCount> scores{};
    ForEachPalette([&](int p) {
        PaletteScore& score = scores[static_cast<std::size_t>(p - 1)];
        score = scoreOf(palettes, sourceLab, result.ColorChoice, p);
        score.errorTotal = result.PaletteError(p);
    });
    return scores;
}

PaletteScore ScoreChart(const PaletteTable& palettes, const SourcePixels& source,
                        const ColorChoiceTable& choices, int palette) {
    return scoreOf(palettes, sourceLabOf(source), choices, palette);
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
