#pragma once

#include <array>

#include <QPainterPath>

#include "palette/PaletteTable.h"

namespace tessarine::chart {

// The fifteen symbols that stand for colour numbers 1..15 when a chart is printed with
// symbols: the same for every palette, each an outline to fill, `side` units across and
// centred on the origin. Open shapes are drawn as filled outlines of their strokes.
std::array<QPainterPath, palette::ColorsPerPalette> ChartSymbols(double side);

} // namespace tessarine::chart
