#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "palette/Mappings.h"

namespace tessarine::palette {

// The distinct colours of a source picture, in the order of the pixels that first have them,
// and which of them each pixel has: what is worked out for a colour (its CIELAB value, its
// nearest palette colour) is then worked out once, for all the pixels of that colour. A
// photograph has nearly one colour a pixel, an icon a few dozen.
struct DistinctColours {
    std::vector<RGBValue> colours;
    std::array<std::uint16_t, PictureSide * PictureSide> ofPixel{};
};

DistinctColours DistinctColoursOf(const SourcePixels& source);

} // namespace tessarine::palette
