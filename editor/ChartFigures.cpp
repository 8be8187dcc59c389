/*
 * Gathers one chart's figures, taking the counts and switches stored in its document and scoring
 * the chart anew for isolated cells and mean colour difference.
 */
#include "editor/ChartFigures.h"

#include "palette/Score.h"

namespace tessarine::editor {

ChartFigures FiguresOf(const job::Job& job, int palette) {
    const chart::ChartDocument& document = job.Chart(palette);
    const palette::PaletteScore score =
        palette::ScoreChart(job.Palettes(), job.Mapping()->source, *job.Charts(), palette);
    ChartFigures figures;
    // Entries are numbered from 1 but the array from 0, so colour 15 lands at index 14.
    for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
        figures.counts[static_cast<std::size_t>(k - 1)] = document.Entry(k).count;
    }
    figures.isolatedCells = score.isolatedCells;
    figures.rowByRowSwitches = document.plan.rowByRowSwitches;
    figures.meanDeltaE = score.meanDeltaE;
    return figures;
}

} // namespace tessarine::editor
