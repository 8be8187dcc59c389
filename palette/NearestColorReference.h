#pragma once

#include "palette/NearestColor.h"

namespace tessarine::palette {

// Plain versions of the searches of NearestColor.h, slow and kept as the yardstick for them:
// every colour is measured in turn, a strictly nearer colour takes the lead and pushes the
// old lead to second, and a colour strictly nearer than the second only replaces the second.
// So the lowest-numbered colour wins a tie, for the best and for the second.

// By the metric's own difference between the pixel and each colour's point: the CIEDE2000
// difference for Ciede2000, the straight-line distance otherwise.
NearestPair NearestTwoReference(const PaletteTable& palettes, int palette, Metric metric,
                                const Point& pixel);

// By RGBDiff, for a pixel given as an RGB value; the distances are RGBDiff's.
NearestPair RgbNearestTwoReference(const PaletteTable& palettes, int palette, RGBValue pixel);

} // namespace tessarine::palette
