#pragma once

#include <array>

#include <QPainterPath>

#include "chart/ChartDocument.h"
#include "chart/SymbolChoice.h"
#include "palette/PaletteTable.h"

namespace tessarine::chart {

// Every shape of the symbol set, in the order of SymbolShape (plainest first): each an
// outline to fill, `side` units across and centred on the origin. Open shapes are drawn as
// filled outlines of their strokes.
std::array<QPainterPath, SymbolCount> SymbolShapes(double side);

// The fifteen plainest shapes, for colour numbers 1..15 where nothing else chooses.
std::array<QPainterPath, palette::ColorsPerPalette> ChartSymbols(double side);

// About the side in pixels of a symbol in a chart printed at 300 dpi (41 on A4, 42 on
// Letter): the cell's side times the share of it that the symbol takes.
inline constexpr int PrintedSymbolPixels = 40;

// The shape drawn black on white, PrintedSymbolPixels across, in a square image of that
// side plus a margin: what the difference between symbols is measured on.
QImage PrintedSymbol(const QPainterPath& unitShape);

// How unlike each two shapes look as printed: the share of the pixels inked in either that
// are inked in only one of them. Measured once, on first use.
const SymbolDifferences& PrintedSymbolDifferences();

// The symbols of a chart: the document's own when a caller gave it one (one assignment
// for every chart of a palette in a project), else chosen for this chart.
SymbolAssignment ChartSymbolAssignment(const ChartDocument& document, CommonestColour commonest);

} // namespace tessarine::chart
