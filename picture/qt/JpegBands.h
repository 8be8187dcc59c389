#pragma once

#include <cstdint>
#include <cstdio>

#include <QSize>

#include "picture/qt/PictureBands.h"

namespace tessarine::picture::detail {

// Decodes the JPEG stream in file band by band with the JPEG library, which never holds
// more than limitBytes: a picture that would need more (a progressive one keeps every
// coefficient of the whole picture) is refused as too large before its pixels are
// decoded: the need is judged from the markers exactly as the library reads them. A
// stream that ends early gives grey for the rest and says so.
BandOutcome ReadJpegBands(std::FILE* file, const BandReading& reading, std::int64_t limitBytes);

// The turn of the picture for viewing that an EXIF block (the content of an APP1 marker
// after its "Exif\0\0" start) gives; none when it gives none.
QImageIOHandler::Transformations ExifTurn(const std::uint8_t* bytes, std::size_t size);

} // namespace tessarine::picture::detail
