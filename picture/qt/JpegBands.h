#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include <QSize>

#include "picture/qt/PictureBands.h"

namespace tessarine::picture::detail {

// Decodes the JPEG stream in file band by band with the JPEG library, which never holds
// more than limitBytes: a picture that would need more (a progressive one keeps every
// coefficient of the whole picture) is refused as too large before its pixels are
// decoded. A stream that ends early gives grey for the rest and says so.
BandOutcome ReadJpegBands(std::FILE* file, const BandReading& reading, std::int64_t limitBytes);

// What the JPEG library itself needs to decode the stream in file, read from its
// markers up to the first scan exactly as the decoder reads them: a band of rows, or for
// progressive and multi-scan files every coefficient of the whole picture. Nothing when
// the stream is not a JPEG stream the library can start on.
struct JpegNeed {
    QSize size;
    std::int64_t bytes = 0;
};
std::optional<JpegNeed> ReadJpegNeed(std::FILE* file);

// The turn of the picture for viewing that an EXIF block (the content of an APP1 marker
// after its "Exif\0\0" start) gives; none when it gives none.
QImageIOHandler::Transformations ExifTurn(const std::uint8_t* bytes, std::size_t size);

} // namespace tessarine::picture::detail
