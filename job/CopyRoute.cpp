/*
 * Turns a finished chart into the list of runs someone copies by hand, and reports how far the
 * copying has come. A route is built either from the steps of the chart's copy plan or by scanning
 * its rows, and both ways collect the cells a run covers through cell indexes that the done marks
 * share. Nothing is kept between calls: the progress functions take the chart, the route and the
 * marks afresh, so the route must come from the same chart.
 */
#include "job/CopyRoute.h"

#include <algorithm>

namespace tessarine::job {

namespace {

constexpr int Side = chart::GridSide;

// Rows and columns count from 1, cells from 0: row 5, column 3 is 4 * 32 + 2 = 130.
int cellOf(int row, int column) {
    return (row - 1) * Side + (column - 1);
}

// Only cells that carry the number are collected, so a run that stretches over cells of another
// colour does not mark those done. The cells may therefore be fewer than last - first + 1.
CopyRun runOf(const chart::ChartDocument& document, int number, int row, int first, int last) {
    CopyRun run{.number = number, .row = row, .first = first, .last = last, .cells = {}};
    for (int column = first; column <= last; ++column) {
        if (document.NumberAt(row, column) == number) {
            run.cells.push_back(cellOf(row, column));
        }
    }
    return run;
}

std::vector<CopyRun> byColour(const chart::ChartDocument& document, Layering layering) {
    std::vector<CopyRun> route;
    for (const chart::CopyStep& step : document.plan.steps) {
        // When layers are not allowed, the filling step falls through to its own rows like any
        // other step.
        if (step.fill && layering == Layering::Layered) {
            CopyRun whole{.number = step.number,
                          .row = 1,
                          .first = 1,
                          .last = Side,
                          .wholeGrid = true,
                          .cells = {}};
            // The fill covers the grid, but it owns only the cells that keep its colour; the rest
            // belong to the runs painted over it.
            for (int cell = 0; cell < chart::GridCells; ++cell) {
                if (document.numbers[static_cast<std::size_t>(cell)] == step.number) {
                    whole.cells.push_back(cell);
                }
            }
            route.push_back(std::move(whole));
            // Without this the step's rows would follow the fill, and its cells would be in two
            // runs.
            continue;
        }
        for (const chart::RowRuns& row : step.rows) {
            for (const chart::CellRun& cells : row.runs) {
                route.push_back(runOf(document, step.number, row.row, cells.first, cells.last));
            }
        }
    }
    return route;
}

std::vector<CopyRun> readingOrder(const chart::ChartDocument& document) {
    std::vector<CopyRun> route;
    for (int row = 1; row <= Side; ++row) {
        int first = 1;
        // Goes one column past the edge so that the row's last run is closed too; the edge test
        // comes first, so NumberAt is never asked for that column. A row beginning 4 4 7 closes
        // columns 1-2 when column reaches 3.
        for (int column = 2; column <= Side + 1; ++column) {
            if (column > Side || document.NumberAt(row, column) != document.NumberAt(row, first)) {
                route.push_back(
                    runOf(document, document.NumberAt(row, first), row, first, column - 1));
                first = column;
            }
        }
    }
    return route;
}

std::string columnsText(const CopyRun& run) {
    if (run.first == run.last) {
        return "column " + std::to_string(run.first);
    }
    return "columns " + std::to_string(run.first) + "-" + std::to_string(run.last);
}

} // namespace

// Layering has no effect in reading order, where each run holds one number and nothing is painted
// over.
std::vector<CopyRun> MakeCopyRoute(const chart::ChartDocument& document, CopyOrder order,
                                   Layering layering) {
    return order == CopyOrder::ByColour ? byColour(document, layering) : readingOrder(document);
}

// A run without cells counts as done.
bool RunDone(const CopyRun& run, const DoneCells& done) {
    return std::ranges::all_of(run.cells,
                               [&](int cell) { return done.test(static_cast<std::size_t>(cell)); });
}

int CellsLeft(const chart::ChartDocument& document, int number, const DoneCells& done) {
    int left = 0;
    for (int cell = 0; cell < chart::GridCells; ++cell) {
        if (document.numbers[static_cast<std::size_t>(cell)] == number &&
            !done.test(static_cast<std::size_t>(cell))) {
            ++left;
        }
    }
    return left;
}

std::string RunLine(const chart::ChartDocument& document, const std::vector<CopyRun>& route,
                    std::size_t index, const DoneCells& done) {
    // An index past the end, or any index into an empty route, stands for a finished chart; the
    // marks are not consulted.
    if (index >= route.size()) {
        return "Every cell is done.";
    }
    const CopyRun& run = route[index];
    int position = 0;
    int ofColour = 0;
    // Counts the run's place among those of its own colour: for colours 4, 7, 4 and index 2 it is
    // run 2 of 2.
    for (std::size_t i = 0; i < route.size(); ++i) {
        if (route[i].number == run.number) {
            ++ofColour;
            if (i == index) {
                position = ofColour;
            }
        }
    }
    // Counted over the whole chart, not just this run.
    const int left = CellsLeft(document, run.number, done);
    std::string line = "Colour " + std::to_string(run.number) + ": " + std::to_string(left) +
                       (left == 1 ? " cell left" : " cells left") + ", run " +
                       std::to_string(position) + " of " + std::to_string(ofColour) + "; ";
    line += run.wholeGrid ? "fill the whole grid"
                          : "row " + std::to_string(run.row) + ", " + columnsText(run);
    return line;
}

} // namespace tessarine::job
