/*
 * Checks how sixteen palette errors become a best and a second palette, and how that pair is put
 * into a sentence. Lower errors win, and among equal errors the lower palette number comes first.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "palette/Recommendation.h"

namespace {

using namespace tessarine::palette;

// Palette numbers start at 1, so the first value listed belongs to palette 1.
PaletteErrorList errorsOf(std::initializer_list<double> values) {
    PaletteErrorList errors;
    int p = 1;
    for (const double value : values) {
        errors(p++) = value;
    }
    return errors;
}

TEST(Recommendation, BestAndSecondPalettes) {
    struct Case {
        const char* name;
        PaletteErrorList errors;
        int best, second;
    };
    // In "16 alone best", palette 16 wins with 1, then 3 and 4 tie at 7 and 3 is taken. In "later
    // second", 5 wins with 2, and 9 beats 12 at 3. The second choice may have a lower number than
    // the best, as in "2 alone best then 1".
    const Case cases[] = {
        {"all equal", errorsOf({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}), 1, 2},
        {"1 and 2 tied with others", errorsOf({1, 1, 4, 1, 5, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 1}), 1,
         2},
        {"2 alone best then 1", errorsOf({3, 0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}), 2, 1},
        {"16 alone best", errorsOf({9, 8, 7, 7, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1}), 16, 3},
        {"later second", errorsOf({9, 9, 9, 9, 2, 9, 9, 9, 3, 9, 9, 3, 9, 9, 9, 9}), 5, 9},
        {"second below 1 only", errorsOf({0, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7}), 1, 16},
        {"white source",
         errorsOf({78.38, 0, 106.13, 78.38, 78.38, 78.38, 78.38, 78.38, 78.38, 78.38, 78.38, 90, 90,
                   80, 80, 78.38}),
         2, 1},
        {"black source", errorsOf({5, 9, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0, 0, 0}), 14, 15},
    };
    for (const Case& c : cases) {
        const PalettePair pair = BestPalettes(c.errors);
        EXPECT_EQ(pair.best, c.best) << c.name;
        EXPECT_EQ(pair.second, c.second) << c.name;
    }
}

// The pair keeps its order and is not sorted by number: {2, 1} reads "2 or 1".
TEST(Recommendation, SentenceNamesBestFirst) {
    EXPECT_EQ(RecommendationSentence({14, 15}),
              "I think the most accurate palette would be 14 or 15.");
    EXPECT_EQ(RecommendationSentence({2, 1}), "I think the most accurate palette would be 2 or 1.");
    EXPECT_EQ(RecommendationSentence({16, 3}),
              "I think the most accurate palette would be 16 or 3.");
}

} // namespace
