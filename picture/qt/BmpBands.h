#pragma once

#include <cstdint>
#include <cstdio>

#include "picture/qt/PictureBands.h"

namespace tessarine::picture::detail {

// Whether the BMP stream in file is one that ReadBmpBands decodes: uncompressed pixels (or
// pixels under bit masks) of 1, 4, 8, 16, 24 or 32 bits, or run-length coded pixels of 8 or
// 4 bits. The file is left at its start.
bool IsBandedBmp(std::FILE* file);

// Decodes such a BMP stream band by band from the top, whichever way its rows are stored,
// so that memory stays at a few rows for any size up to 65535 x 65535. Rows that the file
// lacks are grey, and it says so.
BandOutcome ReadBmpBands(std::FILE* file, const BandReading& reading);

} // namespace tessarine::picture::detail
