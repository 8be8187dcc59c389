#include "palette/Score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "palette/ColorDifference.h"
#include "palette/DistinctColours.h"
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
    const std::span<const std::int16_t, PixelCount> cells = choices.Palette(palette);
    int switches = 0;
    for (std::size_t i = 1; i < PixelCount; ++i) {
        switches += cells[i] != cells[i - 1];
    }
    return switches;
}

// The cells sit in a grid with a border of cells of colour -1, which no cell has, so that every
// cell has four neighbours to compare with and the comparisons of a row run in vector lanes.
int isolatedOf(const ColorChoiceTable& choices, int palette) {
    const std::span<const std::int16_t, PixelCount> cells = choices.Palette(palette);
    constexpr auto Side = static_cast<std::size_t>(PictureSide);
    constexpr std::size_t Bordered = Side + 2;
    constexpr std::int16_t NoColour = -1;
    std::array<std::int16_t, Bordered * Bordered> grid{};
    grid.fill(NoColour);
    for (std::size_t row = 0; row < Side; ++row) {
        std::copy_n(cells.begin() + static_cast<std::ptrdiff_t>(row * Side), Side,
                    grid.begin() + static_cast<std::ptrdiff_t>((row + 1) * Bordered + 1));
    }
    int isolated = 0;
    for (std::size_t row = 1; row <= Side; ++row) {
        const std::int16_t* line = grid.data() + row * Bordered;
        for (std::size_t column = 1; column <= Side; ++column) {
            const std::int16_t colour = line[column];
            const bool matched = (line[column - 1] == colour) | (line[column + 1] == colour) |
                                 (line[column - Bordered] == colour) |
                                 (line[column + Bordered] == colour);
            isolated += matched ? 0 : 1;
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
    const DistinctColours distinct = DistinctColoursOf(source);
    SourceLab lab;
    lab.colours.reserve(distinct.colours.size());
    for (const RGBValue colour : distinct.colours) {
        lab.colours.push_back(WithChroma(ToLab(colour)));
    }
    for (std::size_t i = 0; i < PixelCount; ++i) {
        lab.ofPixel[i] = distinct.ofPixel[i];
        lab.chroma += lab.colours[lab.ofPixel[i]].chroma;
    }
    lab.chroma /= PixelCount;
    return lab;
}

// What one thread needs to score a palette, kept from one score to the next so that the
// arrays of a thousand pixels are neither allocated nor cleared for each.
struct ScoreScratch {
    // Source colour x palette colour -> the pair's number, -1 for a pair not met yet. Only
    // the entries a score set are put back to -1 afterwards.
    std::vector<std::int16_t> pairOf;
    std::array<std::size_t, PixelCount> entryOfPair{};
    std::array<std::int16_t, PixelCount> pairOfPixel{};
    std::array<LabWithChroma, PixelCount> first{};
    std::array<LabWithChroma, PixelCount> second{};
    std::array<double, PixelCount> pairDifferences{};
    std::array<double, PixelCount> differences{};
    std::array<double, PixelCount> gathered{};
    // The last palette colours turned into CIELAB on this thread, palette by palette: a
    // batch scores every picture against the same table.
    std::array<std::array<RGBValue, ColorsPerPalette>, PaletteCount> labColours{};
    std::array<std::array<LabWithChroma, ColorsPerPalette>, PaletteCount> labs{};
    std::array<bool, PaletteCount> labsKnown{};
};

ScoreScratch& scoreScratch() {
    thread_local ScoreScratch scratch;
    return scratch;
}

const std::array<LabWithChroma, ColorsPerPalette>&
paletteLabs(ScoreScratch& scratch, const PaletteTable& palettes, int p) {
    const auto index = static_cast<std::size_t>(p - 1);
    std::array<RGBValue, ColorsPerPalette> colours{};
    for (std::size_t k = 0; k < colours.size(); ++k) {
        colours[k] = palettes(p, static_cast<int>(k) + 1);
    }
    if (!scratch.labsKnown[index] || scratch.labColours[index] != colours) {
        for (std::size_t k = 0; k < colours.size(); ++k) {
            scratch.labs[index][k] = WithChroma(ToLab(colours[k]));
        }
        scratch.labColours[index] = colours;
        scratch.labsKnown[index] = true;
    }
    return scratch.labs[index];
}

// The value at PercentileRank (from 0) among the pixels' differences in rising order: the
// smallest of the PixelCount - PercentileRank largest. A sample of every SampleStep-th
// pixel gives a bar that about twice as many differences reach; those that do are gathered
// and the value is found among them, which is exactly the one the full ordering would put
// there as long as enough reached the bar. Where too few did, the full ordering decides.
double rankedDifference(std::span<double, PixelCount> differences,
                        std::span<double, PixelCount> gathered) {
    constexpr std::size_t Largest = PixelCount - PercentileRank;
    constexpr std::size_t SampleStep = 16;
    constexpr std::size_t SampleCount = PixelCount / SampleStep;
    // The sample's differences above the bar stand for about twice Largest of the pixels'.
    constexpr std::size_t SampleAbove = 2 * Largest / SampleStep;
    std::array<double, SampleCount> sample{};
    for (std::size_t i = 0; i < SampleCount; ++i) {
        sample[i] = differences[i * SampleStep];
    }
    const auto barAt = sample.end() - static_cast<std::ptrdiff_t>(SampleAbove) - 1;
    std::ranges::nth_element(sample, barAt);
    const double bar = *barAt;
    std::size_t reached = 0;
    for (const double difference : differences) {
        gathered[reached] = difference;
        reached += difference >= bar ? 1 : 0;
    }
    if (reached >= Largest) {
        const auto at = gathered.begin() + static_cast<std::ptrdiff_t>(reached - Largest);
        std::nth_element(gathered.begin(), at,
                         gathered.begin() + static_cast<std::ptrdiff_t>(reached));
        return *at;
    }
    const auto at = differences.begin() + static_cast<std::ptrdiff_t>(PercentileRank);
    std::nth_element(differences.begin(), at, differences.end());
    return *at;
}

// Every figure but the error total, which the mapping measured.
PaletteScore scoreOf(const PaletteTable& palettes, const SourceLab& source,
                     const ColorChoiceTable& choices, int p) {
    ScoreScratch& scratch = scoreScratch();
    // Each palette colour is turned into CIELAB once, for all the pixels that take it.
    const std::array<LabWithChroma, ColorsPerPalette>& colours = paletteLabs(scratch, palettes, p);
    // Pixels of one source colour that took the same palette colour have the same
    // difference; each such pair is measured once, and all of them in one run. A picture of
    // flat areas has a few dozen pairs, a photograph nearly one per pixel.
    const std::size_t entries = source.colours.size() * ColorsPerPalette;
    if (scratch.pairOf.size() < entries) {
        scratch.pairOf.resize(entries, -1);
    }
    const std::span<const std::int16_t, PixelCount> chosen = choices.Palette(p);
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < PixelCount; ++i) {
        const auto k = static_cast<std::size_t>(chosen[i] - 1);
        const std::size_t entry = source.ofPixel[i] * ColorsPerPalette + k;
        std::int16_t& pair = scratch.pairOf[entry];
        if (pair < 0) {
            pair = static_cast<std::int16_t>(pairs);
            scratch.entryOfPair[pairs] = entry;
            scratch.first[pairs] = source.colours[source.ofPixel[i]];
            scratch.second[pairs] = colours[k];
            ++pairs;
        }
        scratch.pairOfPixel[i] = pair;
    }
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        scratch.pairOf[scratch.entryOfPair[pair]] = -1;
    }
    Ciede2000Each(std::span(scratch.first).first(pairs), std::span(scratch.second).first(pairs),
                  std::span(scratch.pairDifferences).first(pairs));
    // Both means are summed pixel by pixel in the pixels' order, in one loop so that the two
    // chains of additions run side by side.
    double total = 0.0;
    double resultChroma = 0;
    for (std::size_t i = 0; i < PixelCount; ++i) {
        const double difference =
            scratch.pairDifferences[static_cast<std::size_t>(scratch.pairOfPixel[i])];
        scratch.differences[i] = difference;
        total += difference;
        resultChroma += colours[static_cast<std::size_t>(chosen[i] - 1)].chroma;
    }
    resultChroma /= PixelCount;

    PaletteScore score;
    score.meanDeltaE = total / PixelCount;
    score.p95DeltaE = rankedDifference(scratch.differences, scratch.gathered);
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
