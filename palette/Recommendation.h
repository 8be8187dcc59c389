#pragma once

#include <string>

#include "palette/Mapping.h"

namespace tessarine::palette {

struct PalettePair {
    int best = 1;
    int second = 2;
};

// The lowest-numbered palette with the least error, and the lowest-numbered palette with
// the least error among the other fifteen.
PalettePair BestPalettes(const PaletteErrorList& errors);

// "I think the most accurate palette would be N or M."
std::string RecommendationSentence(PalettePair pair);

} // namespace tessarine::palette
