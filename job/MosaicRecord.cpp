/*
 * Compares mosaic records field by field, and builds the finished mosaic from a record's stored
 * picture and a palette table.
 */
#include "job/MosaicRecord.h"

namespace tessarine::job {

bool MosaicRecord::operator==(const MosaicRecord& other) const {
    const auto sameRequest = [](const palette::MappingRequest& a,
                                const palette::MappingRequest& b) {
        return a.method == b.method && a.metric == b.metric && a.strength == b.strength &&
               a.seed == b.seed;
    };
    // The picture is compared last, so records that differ earlier skip the long pixel comparison.
    // The area counts even under a mode that does not use it.
    return size == other.size && rule == other.rule && sameRequest(request, other.request) &&
           mode == other.mode && areaLeft == other.areaLeft && areaTop == other.areaTop &&
           areaWidth == other.areaWidth && areaHeight == other.areaHeight &&
           originalPath == other.originalPath && picture == other.picture;
}

chart::Mosaic MakeMosaicOf(const MosaicRecord& record, const palette::PaletteTable& palettes) {
    const picture::BoxSize box = record.size.PictureSize();
    picture::PixelGrid grid;
    grid.width = box.width;
    grid.height = box.height;
    grid.pixels.reserve(record.picture.size());
    // Repacks each pixel from the record's layout to the grid's, lowest byte first: 0x00302010
    // reaches PackColor as 16, 32, 48.
    for (const RGBValue colour : record.picture) {
        const auto packed = static_cast<std::uint32_t>(colour);
        grid.pixels.push_back(picture::PackColor(static_cast<int>(packed & 0xFFu),
                                                 static_cast<int>((packed >> 8) & 0xFFu),
                                                 static_cast<int>((packed >> 16) & 0xFFu)));
    }
    return chart::MakeMosaic(palettes, grid, record.size, record.request, record.rule);
}

} // namespace tessarine::job
