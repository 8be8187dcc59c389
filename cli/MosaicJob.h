#pragma once

#include "cli/PictureJob.h"

namespace tessarine::cli {

// Loads one picture, fits it to 32W x 32H, splits it into W x H tiles, maps every tile onto
// all sixteen palettes, chooses the tiles' palettes by the run's rule, charts them and
// writes the mosaic's files: one PDF, or a PNG or SVG file per tile. Its JSON object is a
// picture's with `tiles` in place of the single chart's palettes, best, sentence and charts.
PictureOutcome ChartOneMosaic(const PictureTask& task, const JobContext& context);

} // namespace tessarine::cli
