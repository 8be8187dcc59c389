#pragma once

#include <string>
#include <vector>

#include "chart/ChartDocument.h"
#include "job/Job.h"

namespace tessarine::job {

// The order in which someone copies a chart by hand.
enum class CopyOrder {
    // Colour by colour, as the copy plan has them, each colour's runs row by row.
    ByColour,
    // Row by row from the top left, one run of equal numbers after the other.
    ReadingOrder,
};

// Whether a colour may be painted over a colour that is already down.
enum class Layering {
    // The first colour of the plan fills the whole grid and the others paint over it.
    Layered,
    // Every colour only on its own cells, for pens that cannot paint over a colour.
    CellsOnly,
};

// One run to copy: columns first..last of a row in one colour number, or the whole grid
// when the plan's first colour fills it.
struct CopyRun {
    int number = 0;
    int row = 0;
    int first = 0;
    int last = 0;
    bool wholeGrid = false;
    // The chart's cells of this colour that the run covers (cell index (row - 1) * 32 +
    // column - 1); marking the run done marks these.
    std::vector<int> cells;

    bool operator==(const CopyRun&) const = default;
};

// The runs of a chart in the order chosen, every cell of the chart in exactly one run.
std::vector<CopyRun> MakeCopyRoute(const chart::ChartDocument& document, CopyOrder order,
                                   Layering layering);

// Whether every cell of the run is marked done.
bool RunDone(const CopyRun& run, const DoneCells& done);

// How many cells of colour `number` in the chart are not yet done.
int CellsLeft(const chart::ChartDocument& document, int number, const DoneCells& done);

// "Colour 4: 12 cells left, run 3 of 9; row 5, columns 3-9" for run `index` of the route.
std::string RunLine(const chart::ChartDocument& document, const std::vector<CopyRun>& route,
                    std::size_t index, const DoneCells& done);

} // namespace tessarine::job
