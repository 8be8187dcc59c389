#pragma once

#include <array>
#include <string>
#include <vector>

#include "palette/Mapping.h"
#include "palette/PaletteTable.h"
#include "platform/ColorValue.h"

namespace tessarine::chart {

// Columns first..last of one row, 1..32, both included.
struct CellRun {
    int first = 0;
    int last = 0;
    bool operator==(const CellRun&) const = default;
};

// The cells of one colour in one row, as runs from left to right.
struct RowRuns {
    int row = 0;
    std::vector<CellRun> runs;
    bool operator==(const RowRuns&) const = default;

    // "row 3: 4-9, 12".
    [[nodiscard]] std::string Text() const;
};

// One colour of the plan: which colour number to pick, and where to put it.
struct CopyStep {
    int number = 0;
    RGBValue color = 0;
    int count = 0;
    // The first step fills the whole grid with its colour; later steps paint over it.
    bool fill = false;
    // Other colour numbers of the palette with exactly this colour.
    std::vector<int> twins;
    // Every cell of this colour, the fill's too, row by row.
    std::vector<RowRuns> rows;

    // "Colour 5 (#1E2A3B), 412 cells: fill the whole grid." and the like.
    [[nodiscard]] std::string Heading() const;
};

// The order in which to copy a chart into an editor that paints one colour at a time.
// Copying colour after colour needs one switch of colour between steps; copying cell by
// cell along the rows needs one at every change of colour number along the way.
struct CopyPlan {
    std::vector<CopyStep> steps;
    // Changes of colour along the plan: one fewer than its steps.
    int switches = 0;
    // Changes of colour when copying cell by cell, row after row from the top left.
    int rowByRowSwitches = 0;

    // "14 colours, 13 changes of colour (cell by cell along the rows: 186)."
    [[nodiscard]] std::string Summary() const;
    // The whole plan, a line for the summary, one per step and one per row of runs.
    [[nodiscard]] std::string Text() const;
};

// The plan for a grid of colour numbers 1..15 (row-major, 32 x 32) in a palette of
// fifteen colours: the colour with most cells first, as a background fill, then the
// others by falling count (ties by colour number), each twin straight after the other
// number of its colour, so that whoever copies can take the two one after the other.
CopyPlan MakeCopyPlan(const std::array<int, palette::PictureSide * palette::PictureSide>& numbers,
                      const std::array<RGBValue, palette::ColorsPerPalette>& colors);

// The cells of `number` in the grid as runs per row; rows without such a cell are left out.
std::vector<RowRuns>
RunsOf(const std::array<int, palette::PictureSide * palette::PictureSide>& numbers, int number);

} // namespace tessarine::chart
