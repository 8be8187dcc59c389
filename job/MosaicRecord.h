#pragma once

#include <string>
#include <vector>

#include "chart/Mosaic.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "picture/Resample.h"
#include "platform/ColorValue.h"

namespace tessarine::job {

// A mosaic as the job keeps it: how it was made from the original picture, and the picture
// of 32W x 32H that its tiles are cut from, so that it can be made again exactly (a speckled
// mapping draws from the request's seed) without the original file.
struct MosaicRecord {
    chart::MosaicSize size;
    chart::TilePaletteRule rule = chart::TilePaletteRule::Each;
    palette::MappingRequest request;
    picture::FitMode mode = picture::FitMode::Fill;
    // The rectangle taken for Fill, in the whole original picture's pixels (edges may lie
    // inside pixels); unused by the other modes.
    double areaLeft = 0;
    double areaTop = 0;
    double areaWidth = 0;
    double areaHeight = 0;
    // The original picture's file, as the user named it; empty for the built-in picture.
    std::string originalPath;
    // The fitted picture, row-major from the top left, RGBValue layout; size.PictureSize().
    std::vector<RGBValue> picture;

    bool operator==(const MosaicRecord& other) const;
};

// The mosaic the record describes, mapped and with its palettes chosen.
chart::Mosaic MakeMosaicOf(const MosaicRecord& record, const palette::PaletteTable& palettes);

} // namespace tessarine::job
