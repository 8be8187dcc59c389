#include "palette/Recommendation.h"

namespace tessarine::palette {

PalettePair BestPalettes(const PaletteErrorList& errors) {
    // Palette 1 starts as the best and palette 2 as the second without a comparison. At
    // palette 2 the second is compared with itself and stays, unless palette 2 becomes the
    // best, when palette 1 moves to second.
    PalettePair pair{1, 2};
    for (int i = 2; i <= PaletteCount; ++i) {
        if (errors(i) < errors(pair.best)) {
            pair.second = pair.best;
            pair.best = i;
        } else if (errors(i) < errors(pair.second)) {
            pair.second = i;
        }
    }
    return pair;
}

std::string RecommendationSentence(PalettePair pair) {
    return "I think the most accurate palette would be " + std::to_string(pair.best) + " or " +
           std::to_string(pair.second) + ".";
}

} // namespace tessarine::palette
