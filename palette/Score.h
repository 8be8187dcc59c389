#pragma once

#include <array>

#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"

namespace tessarine::palette {

// How well one palette's result stands for the source, and what it costs to copy.
//
// score, lower is better, combines what a person sees:
//     score = meanDeltaE + p95DeltaE / 4 + 10 * (1 - chromaRatio)   when colour is lost,
//     score = meanDeltaE + p95DeltaE / 4 + 5 * (chromaRatio - 1)    when colour is added.
// The mean CIEDE2000 says how far the result lies from the source overall; a quarter of
// the 95th percentile adds the worst patches, which the eye finds even where the mean is
// low. Colour lost counts ten units of CIEDE2000 when all of it goes (a grey palette on a
// colourful picture): more than the mean difference between a good and a poor palette, so
// a grey palette cannot win a colourful picture on a low mean alone. Colour added counts
// half as much, since an over-bright result still shows the picture.
struct PaletteScore {
    double errorTotal = 0; // PaletteError: root of the summed squared RGB distances
    double score = 0;      // as above, lower is better
    double meanDeltaE = 0; // mean CIEDE2000 between source pixel and chosen colour
    double p95DeltaE = 0;  // the 973rd of the 1024 differences in rising order
    // The mean CIELAB chroma of the result over that of the source; 1 where the source has
    // a mean chroma below 1 and so no colourfulness to lose.
    double chromaRatio = 0;
    // Colour changes a copy cell by cell makes, row after row from the top left: every
    // cell whose colour differs from the one copied before it, the last cell of the row
    // above included.
    int switches = 0;
    // Cells none of whose four neighbours (left, right, above, below) has their colour.
    int isolatedCells = 0;
};

inline constexpr double ColourLossWeight = 10.0;
inline constexpr double ColourGainWeight = 5.0;
inline constexpr double WorstPatchWeight = 0.25;

std::array<PaletteScore, PaletteCount> ScorePalettes(const PaletteTable& palettes,
                                                     const SourcePixels& source,
                                                     const MappingResult& result);

// The figures of one palette's chart as it stands (edited by hand, say), against the source
// pixels its mapping read: the same as ScorePalettes gives, but errorTotal, which only the
// mapping measures, is 0.
PaletteScore ScoreChart(const PaletteTable& palettes, const SourcePixels& source,
                        const ColorChoiceTable& choices, int palette);

// The score from its parts, as above.
double CombinedScore(double meanDeltaE, double p95DeltaE, double chromaRatio);

// Palette numbers 1..16 from the best score to the worst; equal scores keep number order.
std::array<int, PaletteCount> RankByScore(const std::array<PaletteScore, PaletteCount>& scores);

} // namespace tessarine::palette
