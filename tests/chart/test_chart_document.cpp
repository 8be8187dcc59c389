/*
 * Checks the data behind a chart without any window: the legend with its counts and twins, the
 * caption, the copy plan and the ink chosen for each colour. Small grids are built by hand where
 * the exact order or text matters, and the sample palettes and choices serve where a rule must
 * hold across a whole palette. Rows, columns and colour numbers count from 1 throughout, while the
 * arrays beneath them count from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "chart/ChartDocument.h"
#include "chart/CopyPlan.h"
#include "chart/Legibility.h"
#include "tests/support/SampleCharts.h"

namespace tessarine::chart {
namespace {

using Grid = std::array<int, GridCells>;
using Colors = std::array<RGBValue, palette::ColorsPerPalette>;

// Colour n is 0x101010 * n, so 4 is 0x404040 and 9 is 0x909090. All differ, so no colour has a
// twin unless a test makes one, and the equal channels read the same in either byte order.
Colors distinctColors() {
    Colors colors{};
    for (int k = 0; k < palette::ColorsPerPalette; ++k) {
        colors[static_cast<std::size_t>(k)] = 0x101010 * (k + 1);
    }
    return colors;
}

Grid filled(int number) {
    Grid grid{};
    grid.fill(number);
    return grid;
}

// Maps (1, 1) to index 0 and (32, 32) to index 1023. Nothing checks the range, so callers must
// keep row and column within 1 to 32.
void put(Grid& grid, int row, int column, int number) {
    grid[static_cast<std::size_t>((row - 1) * GridSide + column - 1)] = number;
}

TEST(ChartDocument, CountsAddUpTo1024AndMatchTheGridInEveryPalette) {
    const palette::PaletteTable palettes = testing::StartupPalettes();
    const palette::ColorChoiceTable choices = testing::SampleChoices();
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        const ChartDocument document = MakeChartDocument(palettes, choices, p, "Closest Color", "");
        int total = 0;
        // Each count is checked against a fresh count over the mapping's table, and the sum shows
        // that no cell is left out of the legend or counted under two numbers.
        for (const LegendEntry& entry : document.legend) {
            total += entry.count;
            int counted = 0;
            for (int row = 1; row <= GridSide; ++row) {
                for (int column = 1; column <= GridSide; ++column) {
                    counted += choices(p, column, row) == entry.number ? 1 : 0;
                }
            }
            EXPECT_EQ(entry.count, counted) << "palette " << p << " colour " << entry.number;
            EXPECT_EQ(entry.color, palettes(p, entry.number));
        }
        EXPECT_EQ(total, GridCells) << "palette " << p;
        // The grid is the mapping's, cell by cell: row r, column c is ColorChoice(p, c, r).
        EXPECT_EQ(document.NumberAt(3, 20), choices(p, 20, 3));
        // Both sample cells lie off the diagonal, so swapped rows and columns have a chance to
        // show.
        EXPECT_EQ(document.NumberAt(32, 1), choices(p, 1, 32));
    }
}

TEST(ChartDocument, CaptionNamesPaletteMappingAndPicture) {
    const ChartDocument named = testing::SampleDocument(3, "photo.jpg");
    EXPECT_EQ(named.caption.PaletteText(), "Palette 3/16");
    EXPECT_EQ(named.caption.Text(), "Palette 3/16 \u00B7 Closest Color \u00B7 photo.jpg");
    // An empty picture name stands for the built-in picture and gets a text of its own.
    const ChartDocument builtin = testing::SampleDocument(16, "");
    EXPECT_EQ(builtin.caption.PictureText(), "built-in picture");
    EXPECT_EQ(builtin.caption.PaletteText(), "Palette 16/16");
}

TEST(ChartDocument, TwinsOfTheStartupPalettesAreMarkedBothWays) {
    struct Case {
        int palette;
        int number;
        std::vector<int> twins;
    };
    // Every pair is listed from both sides, a colour is never its own twin, and palette 15 holds
    // two separate pairs. The last three cases have no twin at all.
    const Case cases[] = {
        {2, 3, {6}},  {2, 6, {3}},    {14, 1, {4}},   {14, 4, {1}}, {15, 1, {5}}, {15, 5, {1}},
        {15, 2, {4}}, {15, 13, {14}}, {15, 14, {13}}, {2, 1, {}},   {7, 5, {}},   {15, 3, {}},
    };
    for (const Case& c : cases) {
        const ChartDocument document = testing::SampleDocument(c.palette);
        EXPECT_EQ(document.Entry(c.number).twins, c.twins)
            << "palette " << c.palette << " colour " << c.number;
    }
}

TEST(ChartDocument, ChoicesOutsideThePaletteAreChartedAsColourOne) {
    // 0 lies just below the valid numbers and 16 just above them. No cell holds a real 1, so the
    // count of 2 for colour 1 comes from the two replaced cells alone.
    Grid grid = filled(2);
    put(grid, 1, 1, 0);
    put(grid, 1, 2, 16);
    const ChartDocument document = MakeChartDocument(grid, distinctColors(), {});
    EXPECT_EQ(document.NumberAt(1, 1), 1);
    EXPECT_EQ(document.NumberAt(1, 2), 1);
    EXPECT_EQ(document.Entry(1).count, 2);
    EXPECT_EQ(document.Entry(2).count, GridCells - 2);
}

TEST(ChartDocument, HexTextIsRedGreenBlue) {
    EXPECT_EQ(HexText(0x000000), "#000000");
    EXPECT_EQ(HexText(0xFFFFFF), "#FFFFFF");
    // Red lives in the low byte of an RGBValue: (245, 2, 7).
    EXPECT_EQ(HexText(459509), "#F50207");
}

TEST(CopyPlan, RunsOfARowReadAsRanges) {
    struct Case {
        std::vector<int> columns;
        std::string text;
    };
    // Neighbouring columns join into a range, a column on its own stands as a single number, and
    // 31-32 makes sure that a run reaching the edge of the row is closed too.
    const Case cases[] = {
        {{4, 5, 6, 7, 8, 9, 12}, "row 3: 4-9, 12"},
        {{1}, "row 3: 1"},
        {{1, 2, 32}, "row 3: 1-2, 32"},
        {{2, 4, 6}, "row 3: 2, 4, 6"},
        {{31, 32}, "row 3: 31-32"},
    };
    for (const Case& c : cases) {
        Grid grid = filled(1);
        for (const int column : c.columns) {
            put(grid, 3, column, 2);
        }
        const std::vector<RowRuns> rows = RunsOf(grid, 2);
        // Only row 3 holds colour 2; rows without the colour get no entry.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().Text(), c.text);
    }
    const std::vector<RowRuns> everywhere = RunsOf(filled(1), 1);
    // A run ends with its row, even when the next row begins with the same colour: 32 rows of
    // 1-32, not one run of 1024 cells.
    ASSERT_EQ(everywhere.size(), 32u);
    EXPECT_EQ(everywhere[31].Text(), "row 32: 1-32");
    EXPECT_TRUE(RunsOf(filled(1), 2).empty());
}

TEST(CopyPlan, LargestColourFillsFirstThenFallingCounts) {
    Grid grid = filled(9);
    for (int column = 1; column <= 10; ++column) {
        put(grid, 1, column, 4); // 10 cells of 4
    }
    for (int column = 1; column <= 3; ++column) {
        put(grid, 2, column, 2); // 3 cells of 2
        put(grid, 3, column, 7); // 3 cells of 7: the tie goes by number
    }
    const CopyPlan plan = MakeCopyPlan(grid, distinctColors());
    ASSERT_EQ(plan.steps.size(), 4u);
    EXPECT_EQ(plan.steps[0].number, 9);
    EXPECT_TRUE(plan.steps[0].fill);
    // The other colours take 10 + 3 + 3 = 16 cells, which leaves 1024 - 16 = 1008 for colour 9.
    EXPECT_EQ(plan.steps[0].count, GridCells - 16);
    EXPECT_EQ(plan.steps[1].number, 4);
    EXPECT_EQ(plan.steps[2].number, 2);
    EXPECT_EQ(plan.steps[3].number, 7);
    EXPECT_FALSE(plan.steps[1].fill);
    // The first colour costs no change, so four steps make three switches.
    EXPECT_EQ(plan.switches, 3);
    EXPECT_EQ(plan.steps[1].rows.front().Text(), "row 1: 1-10");
    EXPECT_EQ(plan.steps[1].Heading(), "Colour 4 (#404040), 10 cells:");
    EXPECT_EQ(plan.steps[0].Heading(), "Colour 9 (#909090), 1008 cells: fill the whole grid.");
}

TEST(CopyPlan, RowByRowSwitchesCountEveryChangeAlongTheRows) {
    // One colour: nothing to switch. A checkerboard: a change at every cell but where a
    // row ends and the next begins with the same colour.
    EXPECT_EQ(MakeCopyPlan(filled(3), distinctColors()).rowByRowSwitches, 0);
    EXPECT_EQ(MakeCopyPlan(filled(3), distinctColors()).switches, 0);
    Grid checker{};
    for (int row = 1; row <= GridSide; ++row) {
        for (int column = 1; column <= GridSide; ++column) {
            // Cell (1, 1) gets 1, (1, 32) gets 2 and (2, 1) gets 2 as well. The step from one row
            // to the next is therefore no change, which leaves 31 changes in each of the 32 rows.
            put(checker, row, column, 1 + (row + column) % 2);
        }
    }
    const CopyPlan plan = MakeCopyPlan(checker, distinctColors());
    EXPECT_EQ(plan.rowByRowSwitches, 32 * 31);
    EXPECT_EQ(plan.switches, 1);
    EXPECT_EQ(plan.Summary(), "2 colours, 1 change of colour (cell by cell along the rows: 992).");
}

TEST(CopyPlan, TwinsFollowEachOther) {
    Colors colors = distinctColors();
    colors[5 - 1] = colors[12 - 1]; // 5 and 12 are the same colour
    Grid grid = filled(1);
    for (int column = 1; column <= 8; ++column) {
        put(grid, 1, column, 5); // 8 cells of 5
    }
    for (int column = 1; column <= 6; ++column) {
        put(grid, 2, column, 3); // 6 cells of 3
    }
    put(grid, 3, 1, 12); // 1 cell of 12, the twin of 5
    const CopyPlan plan = MakeCopyPlan(grid, colors);
    ASSERT_EQ(plan.steps.size(), 4u);
    // By count alone the order would be 5 (8 cells), 3 (6 cells), 12 (1 cell). Being the twin of 5
    // moves 12 ahead of 3, so both can be painted without changing the paint in between.
    EXPECT_EQ(plan.steps[1].number, 5);
    EXPECT_EQ(plan.steps[2].number, 12);
    EXPECT_EQ(plan.steps[3].number, 3);
    EXPECT_EQ(plan.steps[2].twins, std::vector<int>{5});
    EXPECT_EQ(plan.steps[2].Heading(), "Colour 12 (#C0C0C0), 1 cell, the same colour as 5:");
}

TEST(CopyPlan, TextListsEveryCellOnce) {
    const ChartDocument document = testing::SampleDocument(7);
    int cells = 0;
    for (const CopyStep& step : document.plan.steps) {
        int stepCells = 0;
        for (const RowRuns& row : step.rows) {
            for (const CellRun& run : row.runs) {
                // Both ends belong to the run, so 4-9 counts as 6 cells.
                stepCells += run.last - run.first + 1;
            }
        }
        EXPECT_EQ(stepCells, step.count);
        cells += stepCells;
    }
    EXPECT_EQ(cells, GridCells);
    const std::string text = document.plan.Text();
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with the summary.
    EXPECT_EQ(text.rfind(document.plan.Summary(), 0), 0u);
    EXPECT_NE(text.find("fill the whole grid."), std::string::npos);
}

TEST(Legibility, EveryPaletteColourReachesFourAndAHalfToOne) {
    const palette::PaletteTable palettes = testing::StartupPalettes();
    // 21 is the highest contrast there can be, black on white, so any measured value can only
    // lower it.
    double worst = 21;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            const RGBValue color = palettes(p, k);
            const double chosen = ContrastRatio(color, InkColor(LegibleInk(color)));
            const double other = ContrastRatio(
                color, InkColor(LegibleInk(color) == Ink::Black ? Ink::White : Ink::Black));
            EXPECT_GE(chosen, 4.5) << "palette " << p << " colour " << k;
            // Reaching 4.5 is not enough: the chosen ink must also be at least as readable as the
            // other one.
            EXPECT_GE(chosen, other) << "palette " << p << " colour " << k;
            worst = std::min(worst, chosen);
        }
    }
    EXPECT_GE(worst, 4.5);
}

TEST(Legibility, PublishedContrastValues) {
    struct Case {
        RGBValue first;
        RGBValue second;
        double ratio;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 21.0},
        {0xFFFFFF, 0xFFFFFF, 1.0},
        // #777777 on white is the well-known 4.48:1.
        {0x777777, 0xFFFFFF, 4.478},
        // The old number colour on (223, 20, 23): (67, 120, 123), 1.01:1.
        {223 + 256 * 20 + 65536 * 23, 67 + 256 * 120 + 65536 * 123, 1.01},
    };
    // The tolerance of 0.01 still keeps the 4.478 case below the 4.5 that the palette test
    // demands.
    for (const Case& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.first, c.second), c.ratio, 0.01);
    }
    EXPECT_EQ(LegibleInk(0xFFFFFF), Ink::Black);
    EXPECT_EQ(LegibleInk(0x000000), Ink::White);
    EXPECT_EQ(LegibleInk(0x0000FF), Ink::Black); // pure red: 5.25 against black, 4.00 white
}

} // namespace
} // namespace tessarine::chart
