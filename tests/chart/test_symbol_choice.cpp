/*
 * Checks ChooseSymbols on made-up counts, colours and shape differences, so that no chart has to
 * be built. The helpers give plain inputs in which one influence at a time can decide: shapes all
 * equally unlike, colours far apart, counts falling steadily. A test then changes one of them and
 * looks at which shape a colour received, after expectDistinct has checked the assignment as a
 * whole. The last test compares costs on random inputs instead of expecting given shapes. SymbolOf
 * counts colours from 1 while the arrays count from 0, so counts[4] belongs to colour 5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include "chart/SymbolChoice.h"

namespace tessarine::chart {
namespace {

using Counts = std::array<int, palette::ColorsPerPalette>;
using Colors = std::array<palette::Lab, palette::ColorsPerPalette>;

// Every two shapes equally unlike, but for the pairs given.
SymbolDifferences
uniformDifferences(double difference,
                   std::initializer_list<std::tuple<int, int, double>> exceptions = {}) {
    SymbolDifferences differences{};
    for (std::size_t a = 0; a < differences.size(); ++a) {
        for (std::size_t b = 0; b < differences.size(); ++b) {
            // A shape does not differ from itself, so the diagonal stays 0.
            differences[a][b] = a == b ? 0.0 : difference;
        }
    }
    for (const auto& [a, b, value] : exceptions) {
        // Written in both orders to keep the table symmetric: {0, 1, 0.05} sets [0][1] and [1][0].
        differences[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = value;
        differences[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = value;
    }
    return differences;
}

// Fifteen colours far apart: lightness steps of 7 around a wheel of hues.
Colors farColors() {
    Colors colors{};
    for (std::size_t k = 0; k < colors.size(); ++k) {
        // In radians, about 137.5 degrees a step, so colours next to each other in number lie far
        // apart in hue as well as in lightness.
        const double angle = static_cast<double>(k) * 2.4;
        colors[k] = {5.0 + 6.5 * static_cast<double>(k), 60 * std::cos(angle),
                     60 * std::sin(angle)};
    }
    return colors;
}

Counts descendingCounts() {
    Counts counts{};
    for (std::size_t k = 0; k < counts.size(); ++k) {
        // Runs from 200 down to 32 for fifteen colours: no two counts are equal and none is 0, so
        // the order by frequency has no ties.
        counts[k] = 200 - 12 * static_cast<int>(k);
    }
    return counts;
}

void expectDistinct(const SymbolAssignment& assignment) {
    // A set drops duplicates, so equal sizes mean that no shape is given twice. This covers
    // BlankSymbol too: at most one colour may be blank.
    std::set<int> seen(assignment.symbols.begin(), assignment.symbols.end());
    EXPECT_EQ(seen.size(), assignment.symbols.size());
    for (const int symbol : assignment.symbols) {
        EXPECT_TRUE(symbol == BlankSymbol || (symbol >= 0 && symbol < SymbolCount));
    }
}

TEST(SymbolChoice, CommonerColoursOfFarColoursGetPlainerShapes) {
    const SymbolAssignment assignment = ChooseSymbols(
        descendingCounts(), farColors(), uniformDifferences(0.6), CommonestColour::Marked);
    expectDistinct(assignment);
    for (int number = 1; number <= palette::ColorsPerPalette; ++number) {
        // With equal differences and distant colours only the counts decide. Shapes are numbered
        // from the plainest, so colour 1 with 200 cells gets shape 0, colour 2 with 188 gets shape
        // 1, and so on.
        EXPECT_EQ(assignment.SymbolOf(number), number - 1) << "colour " << number;
    }
}

TEST(SymbolChoice, TwoCloseCommonColoursGetTheMostUnlikeShapes) {
    Colors colors = farColors();
    // Colour 2 now differs from colour 1 by half a step of lightness alone, and both are the
    // commonest, with 200 and 188 cells.
    colors[1] = {colors[0].L + 0.5, colors[0].a, colors[0].b};
    // The plainest two shapes are nearly alike; the third is most unlike the first.
    const SymbolDifferences differences = uniformDifferences(0.5, {{0, 1, 0.05}, {0, 2, 0.95}});
    const SymbolAssignment assignment =
        ChooseSymbols(descendingCounts(), colors, differences, CommonestColour::Marked);
    expectDistinct(assignment);
    EXPECT_EQ(assignment.SymbolOf(1), 0);
    // Shape 1 is plainer, but it differs from shape 0 by only 0.05, against 0.95 for shape 2, so
    // likeness outweighs plainness here.
    EXPECT_EQ(assignment.SymbolOf(2), 2);
}

TEST(SymbolChoice, CommonestColourLeftBlankOnRequest) {
    Counts counts = descendingCounts();
    // Makes colour 7 the commonest with 200 cells and leaves colour 1 with 128, so that blanking
    // simply the first colour would fail.
    std::swap(counts[0], counts[6]);
    const SymbolAssignment assignment =
        ChooseSymbols(counts, farColors(), uniformDifferences(0.6), CommonestColour::Blank);
    expectDistinct(assignment);
    EXPECT_EQ(assignment.SymbolOf(7), BlankSymbol);
    EXPECT_EQ(std::count(assignment.symbols.begin(), assignment.symbols.end(), BlankSymbol), 1);
}

TEST(SymbolChoice, UnusedColoursTakeTheShapesLeftOver) {
    Counts counts{};
    // The two counts add up to 1024, a full chart of 32 x 32 cells, and leave all other colours
    // unused.
    counts[4] = 600;
    counts[9] = 424;
    const SymbolAssignment assignment =
        ChooseSymbols(counts, farColors(), uniformDifferences(0.6), CommonestColour::Marked);
    expectDistinct(assignment);
    EXPECT_EQ(assignment.SymbolOf(5), 0);
    EXPECT_EQ(assignment.SymbolOf(10), 1);
    // Colour 1 has no cells, yet it still gets a shape of its own, the plainest one after those of
    // the two used colours.
    EXPECT_EQ(assignment.SymbolOf(1), 2);
}

// On charts with colours close and far and shapes of every likeness, the choice costs no
// more than any of five hundred other assignments drawn at random.
TEST(SymbolChoice, NoRandomAssignmentCostsLess) {
    // A fixed seed gives the same charts on every run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int chart = 0; chart < 10; ++chart) {
        SymbolDifferences differences{};
        for (std::size_t a = 0; a < differences.size(); ++a) {
            for (std::size_t b = a + 1; b < differences.size(); ++b) {
                // Values lie between 0.2 and 1, the same in both orders, while the diagonal keeps
                // its 0 from the initialisation.
                differences[a][b] = differences[b][a] = 0.2 + 0.8 * unit(random);
            }
        }
        Colors colors{};
        Counts counts{};
        for (std::size_t k = 0; k < colors.size(); ++k) {
            colors[k] = {100 * unit(random), 40 * unit(random) - 20, 40 * unit(random) - 20};
            // About one colour in five is unused, and the product of two random numbers makes
            // small counts more frequent than large ones.
            counts[k] =
                unit(random) < 0.2 ? 0 : static_cast<int>(300 * unit(random) * unit(random));
        }
        const SymbolAssignment chosen =
            ChooseSymbols(counts, colors, differences, CommonestColour::Marked);
        expectDistinct(chosen);
        const double chosenCost = SymbolAssignmentCost(chosen, counts, colors, differences);
        std::array<int, SymbolCount> shapes{};
        std::iota(shapes.begin(), shapes.end(), 0);
        for (int trial = 0; trial < 500; ++trial) {
            std::shuffle(shapes.begin(), shapes.end(), random);
            SymbolAssignment other;
            // The first entries of a shuffled list of all shapes hold no duplicates, so each rival
            // is a valid assignment too. None uses the blank, as fits CommonestColour::Marked.
            std::copy_n(shapes.begin(), other.symbols.size(), other.symbols.begin());
            // The small margin absorbs rounding when a rival costs the same but its terms add up
            // in another order.
            EXPECT_LE(chosenCost, SymbolAssignmentCost(other, counts, colors, differences) + 1e-9)
                << "chart " << chart;
        }
    }
}

} // namespace
} // namespace tessarine::chart
