#pragma once

#include <QSizeF>

#include "chart/ChartDocument.h"

class QPaintDevice;
class QPainter;

namespace tessarine::chart {

// The copy plan on pages after the chart's: a title and the plan's summary, then each step
// with a swatch, its heading and its rows of runs flowing along the lines, over as many
// pages as it takes. The layout is measured with the fonts on the device that paints it.
int CopyPlanPageCount(const ChartDocument& document, const QSizeF& pagePoints,
                      const QPaintDevice& device);

// Paints page `index` (0 = the plan's first) with the page's top left at the origin.
void PaintCopyPlanPage(QPainter& painter, const ChartDocument& document, const QSizeF& pagePoints,
                       int index);

} // namespace tessarine::chart
