/*
 * Checks chart tidying by two means: small drawn grids whose outcome is known, and rules that must
 * hold for every sample chart whatever the outcome. Colours pass through PaletteLabOf, and sources
 * through SourceLabOf or straight from palette colours, before TidyCells changes cell numbers or
 * FiguresOf measures a chart. Cell numbers start at 1 while colour arrays start at 0, so each
 * lookup subtracts one. Grids are stored row by row, and the later tests also hold FiguresOf to
 * the palette score and TidyMapping to tidying one palette at a time.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chart/Tidy.h"
#include "palette/Score.h"
#include "tests/support/SampleCharts.h"

namespace tessarine::chart {
namespace {

// Colours by number: 1 white, 2 black, 3 and 4 two greys close together, 5 red, 6 blue; the
// rest far from all of them.
std::array<RGBValue, palette::ColorsPerPalette> testColors() {
    // Colour number n sits at index n - 1. The red channel is the low byte, which is why 0x0000FF
    // is red and 0xFF0000 blue.
    std::array<RGBValue, palette::ColorsPerPalette> colors{};
    const RGBValue first[] = {0xFFFFFF, 0x000000, 0x808080, 0x858585, 0x0000FF, 0xFF0000};
    for (std::size_t k = 0; k < colors.size(); ++k) {
        // The step of 9 keeps the filler colours distinct: index 6, colour number 7, becomes
        // 0x00A036. They are greens, so a known grid that uses numbers 1 to 6 never meets one by
        // accident.
        colors[k] = k < std::size(first) ? first[k] : static_cast<RGBValue>(0x00A000 + 9 * k);
    }
    return colors;
}

// A grid drawn from rows of digits at the top left of a field of colour 1.
CellNumbers drawn(const std::vector<std::string>& rows) {
    CellNumbers grid{};
    // Cells outside the drawing are colour 1, so a drawing of 2s or 3s has a white field at its
    // right and below it. A source given as just {"1"} is therefore white all over.
    grid.fill(1);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            // One character is one cell, so only the digits 1 to 9 can be drawn. A row longer than
            // GridSide would run on into the next row.
            grid[row * GridSide + column] = rows[row][column] - '0';
        }
    }
    return grid;
}

// Source pixels that are exactly the colours of a drawn grid.
SourceLab sourceOf(const CellNumbers& grid, const PaletteLab& colors) {
    SourceLab source{};
    for (std::size_t cell = 0; cell < grid.size(); ++cell) {
        // Cell numbers must be at least 1 here: a 0 would become the largest std::size_t after the
        // cast and index far outside the palette.
        source[cell] = colors[static_cast<std::size_t>(grid[cell] - 1)];
    }
    return source;
}

// One drawn example. The chart is what TidyCells receives and the source is what the picture
// really showed, both as digit rows for drawn(). The budget is the largest rise in CIEDE2000
// difference a cell may take on, and tidiedCells counts the cells whose number changes.
struct KnownCase {
    const char* name;
    std::vector<std::string> chart;
    std::vector<std::string> source;
    double budget;
    std::vector<std::string> expected;
    int tidiedCells;
};

class TidyKnownGrid : public ::testing::TestWithParam<KnownCase> {};

TEST_P(TidyKnownGrid, GivesTheKnownChart) {
    const KnownCase& known = GetParam();
    const PaletteLab colors = PaletteLabOf(testColors());
    const TidyOutcome outcome =
        TidyCells(drawn(known.chart), sourceOf(drawn(known.source), colors), colors, known.budget);
    // The whole grid is compared, so a change in the white field around the drawing fails as well
    // as one inside it.
    EXPECT_EQ(outcome.numbers, drawn(known.expected));
    EXPECT_EQ(outcome.tidiedCells, known.tidiedCells);
}

// Most rows change one thing from a neighbouring row. The grey pair differs only in budget, 5
// against 1, and the two 3566 rows only in whether the source under the 5 is blue or grey. Specks
// of two vanish lying or upright, while a line of three stays even at a budget of 1000, so size
// decides there and not cost. In the last row 5 and 6 are each alone at first, and the count is 2
// because both cells end white. The names become test names, so they may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tidy, TidyKnownGrid,
    ::testing::Values(
        KnownCase{"LoneCellTrueToTheFieldJoinsIt", {"111", "121", "111"}, {"111"}, 0.0, {"111"}, 1},
        KnownCase{"LoneCellInTheCornerJoinsTheField", {"21", "11"}, {"11"}, 0.0, {"11"}, 1},
        KnownCase{"LoneCellTrueToItsOwnColourStaysBeyondTheBudget",
                  {"111", "121", "111"},
                  {"111", "121", "111"},
                  8.0,
                  {"111", "121", "111"},
                  0},
        KnownCase{"LoneCellTakesTheCloseGreyWithinTheBudget",
                  {"333", "343", "333"},
                  {"333", "343", "333"},
                  5.0,
                  {"333", "333", "333"},
                  1},
        KnownCase{"LoneCellKeepsItsGreyBelowTheBudget",
                  {"333", "343", "333"},
                  {"333", "343", "333"},
                  1.0,
                  {"333", "343", "333"},
                  0},
        KnownCase{"LoneCellTakesTheNeighbourNearerItsSourceOnTheRight",
                  {"3366", "3566", "3366"},
                  {"3366", "3666", "3366"},
                  0.0,
                  {"3366", "3666", "3366"},
                  1},
        KnownCase{"LoneCellTakesTheNeighbourNearerItsSourceOnTheLeft",
                  {"3366", "3566", "3366"},
                  {"3366", "3366", "3366"},
                  0.0,
                  {"3366", "3366", "3366"},
                  1},
        KnownCase{"SpeckOfTwoJoinsTheField", {"1111", "1221", "1111"}, {"1"}, 0.0, {"1111"}, 2},
        KnownCase{
            "UprightSpeckOfTwoJoinsTheField", {"111", "151", "151", "111"}, {"1"}, 0.0, {"111"}, 2},
        KnownCase{"LineOfThreeStaysWhateverTheBudget",
                  {"11111", "12221", "11111"},
                  {"1"},
                  1000.0,
                  {"11111", "12221", "11111"},
                  0},
        KnownCase{"CellThatJoinsALoneCellMakesASpeckThatJoinsTheField",
                  {"1111", "1561", "1111"},
                  {"1"},
                  0.0,
                  {"1111"},
                  2}),
    [](const ::testing::TestParamInfo<KnownCase>& info) { return std::string(info.param.name); });

// Guards the grey rows of the known grids. They expect 4 to turn into 3 at a budget of 5 and to
// stay at 1, which makes sense only while the difference between the two greys lies strictly
// between those budgets.
TEST(Tidy, CloseGreysLieBetweenTheBudgetsOfTheKnownGrids) {
    const PaletteLab colors = PaletteLabOf(testColors());
    const double difference = palette::Ciede2000(colors[2], colors[3]);
    EXPECT_GT(difference, 1.0);
    EXPECT_LT(difference, 5.0);
}

// A cell is isolated when none of its four edge neighbours has its number; diagonal ones do not
// count. Places outside the grid count as different, so a corner cell needs only its two real
// neighbours to differ.
bool isolated(const CellNumbers& grid, int cell) {
    const int row = cell / GridSide;
    const int column = cell % GridSide;
    const auto same = [&](int r, int c) {
        // The bounds come first because && stops at the first false term, so the grid is never
        // read at a row or column outside it.
        return r >= 0 && r < GridSide && c >= 0 && c < GridSide &&
               grid[static_cast<std::size_t>(r * GridSide + c)] ==
                   grid[static_cast<std::size_t>(cell)];
    };
    return !same(row, column - 1) && !same(row, column + 1) && !same(row - 1, column) &&
           !same(row + 1, column);
}

// Charts of the sample grid in every palette, against sources that are the charted colour
// with noise of a few shades, at a range of budgets.
TEST(Tidy, KeepsItsPromisesOnNoisyCharts) {
    const palette::PaletteTable palettes = testing::StartupPalettes();
    const palette::ColorChoiceTable choices = testing::SampleChoices();
    // The seed is fixed so that a failure repeats, but the standard leaves the distribution's
    // algorithm to the library, so the noise may differ between platforms. The checks below are
    // rules for that reason and not stored results.
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (const double budget : {0.0, 3.0, DefaultTidyBudget, 20.0}) {
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            std::array<RGBValue, palette::ColorsPerPalette> rgb{};
            for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
                rgb[static_cast<std::size_t>(k - 1)] = palettes(p, k);
            }
            const PaletteLab colors = PaletteLabOf(rgb);
            CellNumbers before{};
            palette::SourcePixels pixels{};
            for (int cell = 0; cell < GridCells; ++cell) {
                // The choice table takes palette, column and row, all from 1, while cell counts
                // from 0 along the rows. Cell GridSide is thus column 1 of row 2.
                const int number = choices(p, cell % GridSide + 1, cell / GridSide + 1);
                before[static_cast<std::size_t>(cell)] = number;
                const RGBValue colour = rgb[static_cast<std::size_t>(number - 1)];
                RGBValue noisy = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    // Clamping keeps each channel in its own byte: 250 + 40 would be 290 and spill
                    // into the next channel when shifted and joined by the or below.
                    const int channel =
                        std::clamp(((colour >> shift) & 0xFF) + noise(random), 0, 255);
                    noisy |= channel << shift;
                }
                pixels[static_cast<std::size_t>(cell)] = noisy;
            }
            const SourceLab source = SourceLabOf(pixels);
            const TidyOutcome outcome = TidyCells(before, source, colors, budget);
            const CellNumbers& after = outcome.numbers;
            int changed = 0;
            for (int cell = 0; cell < GridCells; ++cell) {
                const auto at = static_cast<std::size_t>(cell);
                const auto differenceOf = [&](int number) {
                    return palette::Ciede2000(source[at],
                                              colors[static_cast<std::size_t>(number - 1)]);
                };
                // Tidying one cell must not strand a neighbour that relied on it for company.
                // Cells that were isolated before may stay so.
                EXPECT_FALSE(isolated(after, cell) && !isolated(before, cell))
                    << "palette " << p << " cell " << cell << " became isolated";
                if (after[at] == before[at]) {
                    continue;
                }
                ++changed;
                // Only the rise over the cell's old colour is bounded, not the difference itself,
                // so a cell already far from its source may still move. The 1e-9 allows for
                // rounding.
                EXPECT_LE(differenceOf(after[at]) - differenceOf(before[at]), budget + 1e-9)
                    << "palette " << p << " cell " << cell;
                EXPECT_FALSE(isolated(after, cell)) << "palette " << p << " cell " << cell;
            }
            // Counts cells whose final number differs from the first.
            EXPECT_EQ(outcome.tidiedCells, changed);
            // Every cell still isolated would rise beyond the budget in any colour beside it.
            for (int cell = 0; cell < GridCells; ++cell) {
                if (!isolated(after, cell)) {
                    continue;
                }
                const auto at = static_cast<std::size_t>(cell);
                const double now =
                    palette::Ciede2000(source[at], colors[static_cast<std::size_t>(after[at] - 1)]);
                for (const int neighbour : {cell - 1, cell + 1, cell - GridSide, cell + GridSide}) {
                    // Stepping left or right by one can wrap to another row. The first cell of the
                    // second row has the last cell of the first row as cell - 1, which shares
                    // neither its row nor its column and is left out.
                    const bool inside = neighbour >= 0 && neighbour < GridCells &&
                                        (neighbour / GridSide == cell / GridSide ||
                                         neighbour % GridSide == cell % GridSide);
                    if (inside) {
                        const int number = after[static_cast<std::size_t>(neighbour)];
                        // The comparison is strict because a rise equal to the budget is still
                        // allowed, so a cell left isolated must exceed it for every colour beside
                        // it.
                        EXPECT_GT(palette::Ciede2000(source[at],
                                                     colors[static_cast<std::size_t>(number - 1)]) -
                                      now,
                                  budget)
                            << "palette " << p << " cell " << cell;
                    }
                }
            }
        }
    }
}

TEST(Tidy, FiguresAreThoseOfTheScore) {
    const palette::PaletteTable palettes = testing::StartupPalettes();
    palette::MappingResult mapping;
    mapping.ColorChoice = testing::SampleChoices();
    palette::SourcePixels pixels{};
    for (std::size_t cell = 0; cell < pixels.size(); ++cell) {
        // The multiplier is odd, so the low 24 bits differ for every cell: the sources are spread
        // over many colours yet the same on each run.
        pixels[cell] = static_cast<RGBValue>((cell * 2654435761u) & 0xFFFFFFu);
    }
    const auto scores = palette::ScorePalettes(palettes, pixels, mapping);
    const SourceLab source = SourceLabOf(pixels);
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        CellNumbers numbers{};
        std::array<RGBValue, palette::ColorsPerPalette> rgb{};
        for (int cell = 0; cell < GridCells; ++cell) {
            numbers[static_cast<std::size_t>(cell)] =
                mapping.ColorChoice(p, cell % GridSide + 1, cell / GridSide + 1);
        }
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            rgb[static_cast<std::size_t>(k - 1)] = palettes(p, k);
        }
        const ChartFigures figures = FiguresOf(numbers, source, PaletteLabOf(rgb));
        const palette::PaletteScore& score = scores[static_cast<std::size_t>(p - 1)];
        EXPECT_EQ(figures.isolatedCells, score.isolatedCells) << "palette " << p;
        EXPECT_EQ(figures.switches, score.switches) << "palette " << p;
        // The counts must match exactly, but the mean is a sum of floating-point differences and
        // gets a tolerance.
        EXPECT_NEAR(figures.meanDeltaE, score.meanDeltaE, 1e-9) << "palette " << p;
    }
}

TEST(Tidy, FiguresBeforeAndAfterOfAKnownGrid) {
    const PaletteLab colors = PaletteLabOf(testColors());
    // Two lone cells and a speck of two in a white field, all of whose sources are white.
    const CellNumbers before = drawn({"11111111", "12113311", "11111151"});
    const SourceLab source = sourceOf(drawn({"1"}), colors);
    const ChartFigures beforeFigures = FiguresOf(before, source, colors);
    EXPECT_EQ(beforeFigures.isolatedCells, 2);
    // The six are changes along the rows: four in the middle row, around the 2 and around the 33,
    // and two around the 5 in the last.
    EXPECT_EQ(beforeFigures.switches, 6);
    EXPECT_NEAR(beforeFigures.meanDeltaE,
                (palette::Ciede2000(colors[0], colors[1]) +
                 2 * palette::Ciede2000(colors[0], colors[2]) +
                 palette::Ciede2000(colors[0], colors[4])) /
                    GridCells,
                1e-12);

    const TidyOutcome outcome = TidyCells(before, source, colors, DefaultTidyBudget);
    const ChartFigures afterFigures = FiguresOf(outcome.numbers, source, colors);
    EXPECT_EQ(outcome.tidiedCells, 4);
    EXPECT_EQ(afterFigures.isolatedCells, 0);
    EXPECT_EQ(afterFigures.switches, 0);
    // Exact equality holds because every cell ends with the very Lab value its source was copied
    // from.
    EXPECT_EQ(afterFigures.meanDeltaE, 0.0);
}

TEST(Tidy, MappingOfEveryPaletteIsEachPaletteTidied) {
    const palette::PaletteTable palettes = testing::StartupPalettes();
    const palette::ColorChoiceTable choices = testing::SampleChoices();
    palette::SourcePixels pixels{};
    for (std::size_t cell = 0; cell < pixels.size(); ++cell) {
        // The picture is palette 7's own chart, so that palette starts without any difference
        // while the others start with some.
        pixels[cell] = palettes(7, choices(7, static_cast<int>(cell % GridSide) + 1,
                                           static_cast<int>(cell / GridSide) + 1));
    }
    const TidiedMapping tidied = TidyMapping(palettes, pixels, choices, DefaultTidyBudget);
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        CellNumbers numbers{};
        std::array<RGBValue, palette::ColorsPerPalette> rgb{};
        for (int cell = 0; cell < GridCells; ++cell) {
            numbers[static_cast<std::size_t>(cell)] =
                choices(p, cell % GridSide + 1, cell / GridSide + 1);
        }
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            rgb[static_cast<std::size_t>(k - 1)] = palettes(p, k);
        }
        const TidyOutcome alone =
            TidyCells(numbers, SourceLabOf(pixels), PaletteLabOf(rgb), DefaultTidyBudget);
        for (int cell = 0; cell < GridCells; ++cell) {
            ASSERT_EQ(tidied.choices(p, cell % GridSide + 1, cell / GridSide + 1),
                      alone.numbers[static_cast<std::size_t>(cell)]);
        }
        EXPECT_EQ(tidied.tidiedCells[static_cast<std::size_t>(p - 1)], alone.tidiedCells);
    }
}

} // namespace
} // namespace tessarine::chart
