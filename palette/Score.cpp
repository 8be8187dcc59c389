#include "palette/Score.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "palette/ColorDifference.h"
#include "palette/PaletteWorkers.h"

namespace tessarine::palette {

namespace {

constexpr int PixelCount = PictureSide * PictureSide;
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

// The source in CIELAB and its mean chroma, which every palette's score reads.
struct SourceLab {
    std::array<Lab, PixelCount> pixels{};
    double chroma = 0;
};

SourceLab sourceLabOf(const SourcePixels& source) {
    SourceLab lab;
    for (int i = 0; i < PixelCount; ++i) {
        lab.pixels[static_cast<std::size_t>(i)] = ToLab(source[static_cast<std::size_t>(i)]);
        lab.chroma += Chroma(lab.pixels[static_cast<std::size_t>(i)]);
    }
    lab.chroma /= PixelCount;
    return lab;
}

// Every figure but the error total, which the mapping measured.
PaletteScore scoreOf(const PaletteTable& palettes, const SourceLab& source,
                     const ColorChoiceTable& choices, int p) {
    std::array<double, PixelCount> differences{};
    std::array<Lab, ColorsPerPalette> colours{};
    std::array<double, ColorsPerPalette> chromas{};
    for (int k = 0; k < ColorsPerPalette; ++k) {
        colours[static_cast<std::size_t>(k)] = ToLab(palettes(p, k + 1));
        chromas[static_cast<std::size_t>(k)] = Chroma(colours[static_cast<std::size_t>(k)]);
    }
    double resultChroma = 0;
    for (int i = 0; i < PixelCount; ++i) {
        const auto k =
            static_cast<std::size_t>(choices(p, i % PictureSide + 1, i / PictureSide + 1) - 1);
        differences[static_cast<std::size_t>(i)] =
            Ciede2000(source.pixels[static_cast<std::size_t>(i)], colours[k]);
        resultChroma += chromas[k];
    }
    resultChroma /= PixelCount;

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
