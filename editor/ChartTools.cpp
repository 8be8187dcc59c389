/*
 * Turns editing gestures on a chart into lists of cell changes without touching the chart itself.
 * The tools mark the cells they reach in a grid of flags, and one shared helper compares those
 * cells with the new number to make the list. Because flags are used, a cell reached twice still
 * gives one change, and the order in which cells were reached does not matter. CellsAlong supplies
 * the cells of a stroke for PaintCells, and Applied turns a list back into a full set of numbers.
 */
#include "editor/ChartTools.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tessarine::editor {

namespace {

constexpr int Side = chart::GridSide;

// Cells that already have the number are dropped, so an empty result means there is nothing to do.
// The numbers must fit in 16 bits, as both are narrowed here.
std::vector<job::CellChange> changesOf(const ChartNumbers& numbers,
                                       const std::array<bool, chart::GridCells>& chosen,
                                       int number) {
    std::vector<job::CellChange> changes;
    for (int i = 0; i < chart::GridCells; ++i) {
        const int before = numbers[static_cast<std::size_t>(i)];
        if (chosen[static_cast<std::size_t>(i)] && before != number) {
            changes.push_back(
                {i, static_cast<std::int16_t>(before), static_cast<std::int16_t>(number)});
        }
    }
    return changes;
}

int at(const ChartNumbers& numbers, Cell cell) {
    return numbers[static_cast<std::size_t>(cell.Index())];
}

} // namespace

std::vector<Cell> CellsAlong(Cell from, Cell to) {
    // Walks the cells the segment between the two centres crosses, one row or one column
    // at a time, so that consecutive cells share a side.
    std::vector<Cell> cells;
    const int rows = std::abs(to.row - from.row);
    const int columns = std::abs(to.column - from.column);
    const int rowStep = to.row > from.row ? 1 : -1;
    const int columnStep = to.column > from.column ? 1 : -1;
    Cell current = from;
    const auto keep = [&cells](Cell cell) {
        if (cell.Inside()) {
            cells.push_back(cell);
        }
    };
    keep(current);
    // Crossing a column edge happens at (i + 0.5) / columns of the way, a row edge at
    // (j + 0.5) / rows; compared without division: (2i + 1) rows against (2j + 1) columns.
    int i = 0;
    int j = 0;
    // Takes rows + columns steps. From (1,1) to (2,3) the first edges compare as 1 and 2, so the
    // column moves; then 3 against 2 moves the row; then only a column is left: (1,1), (1,2),
    // (2,2), (2,3). On a tie the column goes first.
    while (i < columns || j < rows) {
        const long columnEdge = static_cast<long>(2 * i + 1) * rows;
        const long rowEdge = static_cast<long>(2 * j + 1) * columns;
        if (j >= rows || (i < columns && columnEdge <= rowEdge)) {
            current.column += columnStep;
            ++i;
        } else {
            current.row += rowStep;
            ++j;
        }
        keep(current);
    }
    return cells;
}

std::vector<job::CellChange> PaintCells(const ChartNumbers& numbers, const std::vector<Cell>& cells,
                                        int number) {
    std::array<bool, chart::GridCells> chosen{};
    for (const Cell cell : cells) {
        if (cell.Inside()) {
            chosen[static_cast<std::size_t>(cell.Index())] = true;
        }
    }
    return changesOf(numbers, chosen, number);
}

std::vector<job::CellChange> FillArea(const ChartNumbers& numbers, Cell start, int number) {
    std::array<bool, chart::GridCells> chosen{};
    if (!start.Inside()) {
        return {};
    }
    const int colour = at(numbers, start);
    std::vector<Cell> waiting{start};
    chosen[static_cast<std::size_t>(start.Index())] = true;
    while (!waiting.empty()) {
        const Cell cell = waiting.back();
        waiting.pop_back();
        for (const Cell next : {Cell{cell.row - 1, cell.column}, Cell{cell.row + 1, cell.column},
                                Cell{cell.row, cell.column - 1}, Cell{cell.row, cell.column + 1}}) {
            if (next.Inside() && !chosen[static_cast<std::size_t>(next.Index())] &&
                at(numbers, next) == colour) {
                // Marked when queued, not when taken out, so a cell enters the list at most once
                // and the loop ends.
                chosen[static_cast<std::size_t>(next.Index())] = true;
                waiting.push_back(next);
            }
        }
    }
    return changesOf(numbers, chosen, number);
}

std::vector<job::CellChange> ReplaceColour(const ChartNumbers& numbers, Cell start, int number) {
    std::array<bool, chart::GridCells> chosen{};
    if (!start.Inside()) {
        return {};
    }
    const int colour = at(numbers, start);
    for (int i = 0; i < chart::GridCells; ++i) {
        chosen[static_cast<std::size_t>(i)] = numbers[static_cast<std::size_t>(i)] == colour;
    }
    return changesOf(numbers, chosen, number);
}

std::vector<job::CellChange> FillRectangle(const ChartNumbers& numbers, Cell first, Cell second,
                                           int number) {
    std::array<bool, chart::GridCells> chosen{};
    // Corners may come in any order. Rows 0 and 3 give 1 to 3; a rectangle wholly below the grid
    // gets a top greater than its bottom, and the loop does not run.
    const int top = std::max(1, std::min(first.row, second.row));
    const int bottom = std::min(Side, std::max(first.row, second.row));
    const int left = std::max(1, std::min(first.column, second.column));
    const int right = std::min(Side, std::max(first.column, second.column));
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            chosen[static_cast<std::size_t>(Cell{row, column}.Index())] = true;
        }
    }
    return changesOf(numbers, chosen, number);
}

// Works on its own copy, so the caller's numbers stay as they were. Each change's cell must be a
// valid index; its before number is not compared.
ChartNumbers Applied(ChartNumbers numbers, const std::vector<job::CellChange>& changes) {
    for (const job::CellChange& change : changes) {
        numbers[static_cast<std::size_t>(change.cell)] = change.after;
    }
    return numbers;
}

} // namespace tessarine::editor
