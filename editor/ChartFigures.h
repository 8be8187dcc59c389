#pragma once

#include <array>

#include "job/Job.h"
#include "palette/PaletteTable.h"

namespace tessarine::editor {

// What the Edit Chart window says of a chart as edited: the same figures the Compare
// window and tessarine-chart give for a mapping's chart.
struct ChartFigures {
    // Cells of colour 1..15 at index 0..14.
    std::array<int, palette::ColorsPerPalette> counts{};
    // Cells none of whose four neighbours has their colour.
    int isolatedCells = 0;
    // Changes of colour copying cell by cell, row after row from the top left.
    int rowByRowSwitches = 0;
    // The mean CIEDE2000 between each cell's colour and the source pixel the mapping read.
    double meanDeltaE = 0;
};

// The figures of palette 1..16's chart in the job as it stands. Requires a mapping.
ChartFigures FiguresOf(const job::Job& job, int palette);

} // namespace tessarine::editor
