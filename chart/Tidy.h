#pragma once

#include <array>

#include "chart/ChartDocument.h"
#include "palette/ColorDifference.h"
#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"

namespace tessarine::chart {

// Tidying takes away confetti: specks of one or two cells that stand alone in their
// colour, each a change of colour for a cell or two when the chart is copied.
//
// A speck is a group of one or two cells of one colour, joined left-right or up-down,
// with no other cell of that colour beside it. A speck takes the colour of one of the
// cells beside it when the CIEDE2000 difference of each of its cells from its source pixel
// rises by at most the budget over what it was in the chart first given. Of the colours
// beside it, the speck takes the one with the least cost, the rise in CIEDE2000 summed
// over its cells plus TidySwitchCost for every change of colour that copying along the
// rows would meet at its cells. This repeats until no speck can change.
//
// What follows from the rule, whatever the chart:
// - a recoloured cell always ends beside a cell of its new colour, so it is never
//   isolated, and a speck of two never breaks up;
// - no cell becomes isolated that was not: a speck's old colour is on none of the cells
//   around it, so no other cell loses a neighbour of its colour;
// - no cell's difference from its source rises by more than the budget.
// Groups of three cells or more are never touched, so fine lines survive.

// The budget that the program offers first, in units of CIEDE2000. Over photographs fitted
// to 32 x 32 and mapped by nearest colour onto the sixteen palettes, 8 takes away nine in
// ten of the isolated cells while no chart's mean difference from its source rises by half
// a unit (a tenth on average); 5 leaves half as much confetti again, and above 10 the worst
// charts start to lose their likeness.
inline constexpr double DefaultTidyBudget = 8.0;

// What a copy-cell-by-cell costs beside how true the chart is to its source: one change of
// colour along the rows weighs as much as a rise of this much CIEDE2000 at one cell. Small,
// so that it only decides between colours of about the same difference.
inline constexpr double TidySwitchCost = 1.0;

using CellNumbers = std::array<int, GridCells>;
using SourceLab = std::array<palette::Lab, GridCells>;
using PaletteLab = std::array<palette::Lab, palette::ColorsPerPalette>;

// The CIELAB of every source pixel (row-major, like the cells) and of a palette's colours.
SourceLab SourceLabOf(const palette::SourcePixels& source);
PaletteLab PaletteLabOf(const std::array<RGBValue, palette::ColorsPerPalette>& colors);

struct TidyOutcome {
    CellNumbers numbers{};
    // Cells whose colour number differs from the chart given.
    int tidiedCells = 0;
};

// The chart of numbers 1..15 tidied within budget (in CIEDE2000; 0 or less still lets a
// speck take a colour that is no further from its source).
TidyOutcome TidyCells(const CellNumbers& numbers, const SourceLab& source, const PaletteLab& colors,
                      double budget);

// What tidying is weighed by.
struct ChartFigures {
    int isolatedCells = 0; // cells none of whose four neighbours has their colour
    int switches = 0;      // changes of colour copying cell by cell along the rows
    double meanDeltaE = 0; // mean CIEDE2000 of the cells from their source pixels
};

ChartFigures FiguresOf(const CellNumbers& numbers, const SourceLab& source,
                       const PaletteLab& colors);

// Every palette of a mapping tidied within budget, from the source the mapping read: the
// tidied choices, and per palette (1..16 at index 0..15) how many cells changed.
struct TidiedMapping {
    palette::ColorChoiceTable choices;
    std::array<int, palette::PaletteCount> tidiedCells{};
};
TidiedMapping TidyMapping(const palette::PaletteTable& palettes,
                          const palette::SourcePixels& source,
                          const palette::ColorChoiceTable& choices, double budget);

// The same chart with its grid replaced: counts, legend and copy plan made anew.
ChartDocument WithNumbers(const ChartDocument& document, const CellNumbers& numbers);

} // namespace tessarine::chart
