#pragma once

#include <cstdio>

#include "picture/qt/PictureBands.h"

namespace tessarine::picture::detail {

// Decodes the first picture of a GIF stream band by band from the top, laid on its logical
// screen the way Qt's reader lays it (the screen's back colour or transparency around a
// smaller picture, the colour table's index past its end transparent), so that memory stays
// at a few rows for any size up to 65500 x 65500. An interlaced picture is read with one
// decoder per pass, each started where its pass begins in the data, so that its rows still
// come in order. Rows that the data lacks, or that follow a code no encoder writes, are grey,
// and it says so.
BandOutcome ReadGifBands(std::FILE* file, const BandReading& reading);

} // namespace tessarine::picture::detail
