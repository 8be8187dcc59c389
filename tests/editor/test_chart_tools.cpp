/*
 * Checks the chart editing tools as plain functions, with no window involved. Tools such as the
 * pencil, fill and rectangle take a chart of numbers and return a list of cell changes, each with
 * the cell's index, its old number and its new one, and the chart passed in stays as it was. The
 * tests compare those lists with counts worked out from small known patterns. The last test runs
 * commands on a job and compares the editor's figures with the palette scorer's result for the
 * same edited chart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "editor/ChartFigures.h"
#include "editor/ChartTools.h"
#include "job/JobCommands.h"
#include "palette/Score.h"

namespace {

using namespace tessarine;
using editor::Cell;
using editor::ChartNumbers;

// Columns 1..16 colour 1, columns 17..32 colour 2, and a wall of colour 3 down column 8
// from row 1 to row 31, so that the left half is one area only through row 32.
ChartNumbers halves() {
    ChartNumbers numbers{};
    for (int i = 0; i < chart::GridCells; ++i) {
        const Cell cell = Cell::At(i);
        numbers[static_cast<std::size_t>(i)] = cell.column <= 16 ? 1 : 2;
        // The wall is written after the halves because column 8 also satisfies column <= 16. That
        // leaves 16 * 32 - 31 = 481 cells of colour 1.
        if (cell.column == 8 && cell.row <= 31) {
            numbers[static_cast<std::size_t>(i)] = 3;
        }
    }
    return numbers;
}

// Keeps the order of the changes, so that a caller can check the order the tool itself produced.
std::vector<int> cellsOf(const std::vector<job::CellChange>& changes) {
    std::vector<int> cells;
    for (const job::CellChange& change : changes) {
        cells.push_back(change.cell);
    }
    return cells;
}

TEST(ChartTools, StrokesCrossEveryCellBetweenTheirEnds) {
    struct Case {
        Cell from, to;
        std::vector<Cell> cells;
    };
    const Case cases[] = {
        {{5, 5}, {5, 5}, {{5, 5}}},
        {{2, 3}, {2, 6}, {{2, 3}, {2, 4}, {2, 5}, {2, 6}}},
        {{4, 1}, {1, 1}, {{4, 1}, {3, 1}, {2, 1}, {1, 1}}},
        // A diagonal steps through a side neighbour each time, never across a corner.
        {{1, 1}, {3, 3}, {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}}},
        {{1, 1}, {2, 5}, {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {2, 4}, {2, 5}}},
        // Outside the grid nothing is kept.
        {{1, 31}, {1, 34}, {{1, 31}, {1, 32}}},
        {{0, 0}, {0, 3}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor::CellsAlong(c.from, c.to), c.cells)
            << c.from.row << "," << c.from.column << " to " << c.to.row << "," << c.to.column;
    }
}

TEST(ChartTools, EveryStepOfALongStrokeSharesASide) {
    const std::vector<Cell> cells = editor::CellsAlong({32, 1}, {3, 29});
    // 29 rows up and 28 columns across, one side step per cell, plus the starting cell: 58 cells.
    ASSERT_EQ(cells.size(), 29U + 28U + 1U);
    for (std::size_t i = 1; i < cells.size(); ++i) {
        EXPECT_EQ(std::abs(cells[i].row - cells[i - 1].row) +
                      std::abs(cells[i].column - cells[i - 1].column),
                  1);
    }
}

TEST(ChartTools, EachToolChangesExactlyItsCells) {
    const ChartNumbers numbers = halves();
    struct Case {
        const char* what;
        std::vector<job::CellChange> changes;
        int changed;
        int painted;
    };
    // The expected counts follow from halves(). The pencil is given four cells, but {1, 8} is
    // already colour 3 and {0, 4} lies outside, which leaves 2. The first rectangle has its
    // corners in reverse order and covers rows 1..3 by columns 17..18, so 6; the one past the edge
    // keeps rows and columns 31..32, so 4.
    const Case cases[] = {
        // Cells already of the colour are no change; outside cells are none either.
        {"pencil", editor::PaintCells(numbers, {{1, 1}, {1, 8}, {1, 20}, {0, 4}}, 3), 2, 3},
        // The left half less the wall, reached around its end in row 32.
        {"fill", editor::FillArea(numbers, {1, 1}, 4), 16 * 32 - 31, 4},
        {"fill of the wall", editor::FillArea(numbers, {1, 8}, 4), 31, 4},
        {"fill with its own colour", editor::FillArea(numbers, {1, 1}, 1), 0, 1},
        {"replace", editor::ReplaceColour(numbers, {5, 20}, 5), 16 * 32, 5},
        {"rectangle", editor::FillRectangle(numbers, {3, 18}, {1, 17}, 6), 6, 6},
        {"rectangle past the edge", editor::FillRectangle(numbers, {31, 31}, {40, 40}, 6), 4, 6},
        {"outside", editor::FillArea(numbers, {33, 1}, 4), 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.changes.size(), static_cast<std::size_t>(c.changed));
        std::vector<int> cells = cellsOf(c.changes);
        // The changes come in ascending cell index, whatever order the tool visited the cells in.
        EXPECT_TRUE(std::ranges::is_sorted(cells));
        for (const job::CellChange& change : c.changes) {
            EXPECT_EQ(change.before, numbers[static_cast<std::size_t>(change.cell)]);
            EXPECT_EQ(change.after, c.painted);
        }
    }
}

TEST(ChartTools, AFillStopsAtEveryOtherColour) {
    ChartNumbers numbers{};
    numbers.fill(1);
    // A ring of colour 2 around rows 10..12, columns 10..12.
    for (int row = 9; row <= 13; ++row) {
        for (int column = 9; column <= 13; ++column) {
            if (row == 9 || row == 13 || column == 9 || column == 13) {
                numbers[static_cast<std::size_t>(Cell{row, column}.Index())] = 2;
            }
        }
    }
    // The ring encloses 3 x 3 = 9 cells. From outside, the fill gets everything but the 5 x 5
    // block of ring and inside, 1024 - 25 = 999.
    EXPECT_EQ(editor::FillArea(numbers, {11, 11}, 3).size(), 9U);
    EXPECT_EQ(editor::FillArea(numbers, {1, 1}, 3).size(), 1024U - 25U);
    const ChartNumbers filled = editor::Applied(numbers, editor::FillArea(numbers, {11, 11}, 3));
    EXPECT_EQ(std::ranges::count(filled, 3), 9);
}

TEST(ChartFigures, AreTheScoresOfTheChartAsEdited) {
    job::Job job;
    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    // Redo is called on the commands directly, with no undo stack. The order matters: the
    // rectangle further down is worked out from the chart that the mapping has put into the job.
    job::PalettesCommand(job, palettes, "Palettes").Redo(job);
    job::MappingRecord mapping;
    mapping.name = "Closest Color";
    for (int i = 0; i < chart::GridCells; ++i) {
        // Unsigned arithmetic wraps and the mask keeps 24 bits, so the pixels vary from cell to
        // cell but are the same on every run.
        mapping.source[static_cast<std::size_t>(i)] = (i * 2654435761U) & 0xFFFFFF;
        const Cell cell = Cell::At(i);
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            // The remainder plus one keeps the choices within 1..15. For palette 4, cell 0 gets 1
            // + 4 = 5 and cell 1 gets 1 + 11 = 12.
            mapping.result.ColorChoice(p, cell.column, cell.row) =
                static_cast<std::int16_t>(1 + (i * 7 + p) % 15);
        }
    }
    job::MappingCommand(job, mapping).Redo(job);
    const ChartNumbers before = job.Chart(4).numbers;
    job::CellsCommand(4, editor::FillRectangle(before, {1, 1}, {20, 20}, 9), "Rectangle").Redo(job);

    const editor::ChartFigures figures = editor::FiguresOf(job, 4);
    palette::MappingResult edited;
    // Takes the charts from the job, where the rectangle is already applied; mapping.result still
    // holds the choices from before it.
    edited.ColorChoice = *job.Charts();
    const palette::PaletteScore score =
        palette::ScorePalettes(job.Palettes(), mapping.source, edited)[3];
    EXPECT_DOUBLE_EQ(figures.meanDeltaE, score.meanDeltaE);
    EXPECT_EQ(figures.isolatedCells, score.isolatedCells);
    EXPECT_EQ(figures.rowByRowSwitches, score.switches);
    // counts[8] belongs to colour 9, as the array starts at colour 1. The rectangle alone gives 20
    // * 20 = 400 cells, and the mapping may have left more 9s outside it, hence the lower bound
    // that follows.
    EXPECT_EQ(figures.counts[8], std::ranges::count(job.Chart(4).numbers, 9));
    EXPECT_GE(figures.counts[8], 400);
    int total = 0;
    for (const int count : figures.counts) {
        total += count;
    }
    EXPECT_EQ(total, chart::GridCells);
}

} // namespace
