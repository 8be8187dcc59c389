#pragma once

#include <array>
#include <vector>

#include "chart/ChartDocument.h"
#include "job/Job.h"

namespace tessarine::editor {

// The colour numbers of a chart, row-major from the top left, as a chart document holds them.
using ChartNumbers = std::array<int, chart::GridCells>;

// A cell of the grid, row and column 1..32.
struct Cell {
    int row = 0;
    int column = 0;

    [[nodiscard]] bool Inside() const {
        return row >= 1 && row <= chart::GridSide && column >= 1 && column <= chart::GridSide;
    }
    // (row - 1) * 32 + (column - 1).
    [[nodiscard]] int Index() const { return (row - 1) * chart::GridSide + (column - 1); }
    [[nodiscard]] static Cell At(int index) {
        return {index / chart::GridSide + 1, index % chart::GridSide + 1};
    }
    bool operator==(const Cell&) const = default;
};

// The cells a straight stroke from `from` to `to` passes through, both ends included, each
// once, in order; no step skips a cell, so a fast drag leaves no gap. Cells outside the
// grid are left out.
std::vector<Cell> CellsAlong(Cell from, Cell to);

// What each tool does to `numbers` with colour `number`: the changes of the cells whose
// number changes, by rising cell index. Cells outside the grid change nothing.
//
// The cells of the list (a pencil stroke).
std::vector<job::CellChange> PaintCells(const ChartNumbers& numbers, const std::vector<Cell>& cells,
                                        int number);
// The area of `start`'s colour that is 4-connected to it (left, right, above, below).
std::vector<job::CellChange> FillArea(const ChartNumbers& numbers, Cell start, int number);
// Every cell of `start`'s colour, wherever it lies.
std::vector<job::CellChange> ReplaceColour(const ChartNumbers& numbers, Cell start, int number);
// The rectangle with corners `first` and `second`, clipped to the grid.
std::vector<job::CellChange> FillRectangle(const ChartNumbers& numbers, Cell first, Cell second,
                                           int number);

// `numbers` with the changes' after numbers.
ChartNumbers Applied(ChartNumbers numbers, const std::vector<job::CellChange>& changes);

} // namespace tessarine::editor
