#pragma once

#include <cstdint>
#include <cstdio>

#include "picture/qt/PictureBands.h"

namespace tessarine::picture::detail {

// Decodes the PNG stream in file band by band, every depth and colour type as 8-bit
// channels (deeper channels rounded), so that memory stays at a few rows for any size. An
// interlaced picture comes in seven passes over the whole picture, so it is decoded whole
// and is refused as too large when that needs more than limitBytes. A stream that breaks
// off gives grey for the rest and says so.
BandOutcome ReadPngBands(std::FILE* file, const BandReading& reading, std::int64_t limitBytes);

} // namespace tessarine::picture::detail
