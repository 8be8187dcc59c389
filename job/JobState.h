#pragma once

#include <array>
#include <optional>

#include "job/Job.h"
#include "job/MosaicRecord.h"

namespace tessarine::job {

// Everything a job holds, as one value: what a project file keeps and what opening one puts
// back. The undo history is no part of it.
struct JobState {
    SourcePicture source;
    palette::PaletteTable palettes;
    ChartSettings settings;
    std::optional<MappingRecord> mapping;
    // Every palette's chart as edited; set exactly when `mapping` is.
    std::optional<palette::ColorChoiceTable> charts;
    std::array<DoneCells, palette::PaletteCount> done{};
    // The palette whose chart was built last, 1..16, or 0 when none has been.
    int lastCharted = 0;
    // The mosaic made of the picture, when there is one.
    std::optional<MosaicRecord> mosaic;
};

} // namespace tessarine::job
