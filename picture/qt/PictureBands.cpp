/*
 * Connects a reader's format name to the matching band decoder and turns what that decoder noted
 * into a result or a failure. BandFormatOf picks the format, ReadBands passes the stream and the
 * sinks on through decodeBands, and the BandOutcome that comes back is sorted into BandsRead or
 * BandFailure.
 */
#include "picture/qt/PictureBands.h"

#include "picture/qt/BmpBands.h"
#include "picture/qt/GifBands.h"
#include "picture/qt/JpegBands.h"
#include "picture/qt/PngBands.h"

namespace tessarine::picture::detail {

// The comparison is exact and case-sensitive: "jpeg" is found, while "jpg" or "JPEG" gives no
// format.
std::optional<BandFormat> BandFormatOf(const QByteArray& readerFormat) {
    if (readerFormat == "jpeg") {
        return BandFormat::Jpeg;
    }
    if (readerFormat == "png") {
        return BandFormat::Png;
    }
    if (readerFormat == "bmp") {
        return BandFormat::Bmp;
    }
    if (readerFormat == "gif") {
        return BandFormat::Gif;
    }
    return std::nullopt;
}

namespace {

BandOutcome decodeBands(BandFormat format, std::FILE* file, const BandReading& reading,
                        std::int64_t limitBytes) {
    switch (format) {
    case BandFormat::Jpeg:
        return ReadJpegBands(file, reading, limitBytes);
    case BandFormat::Png:
        return ReadPngBands(file, reading, limitBytes);
    case BandFormat::Gif:
        return ReadGifBands(file, reading);
    case BandFormat::Bmp:
        // BMP leaves the switch for the return below it, so a BandFormat added without its own
        // case would be read as BMP too.
        break;
    }
    return ReadBmpBands(file, reading);
}

} // namespace

platform::Expected<BandsRead, BandFailure>
ReadBands(BandFormat format, std::FILE* file, const BandReading& reading, std::int64_t limitBytes) {
    const BandOutcome outcome = decodeBands(format, file, reading, limitBytes);
    // Asked before the problem, because a decoder can stop on cancellation with the problem still
    // None, which would otherwise pass for a picture read in full.
    if (outcome.cancelled) {
        return platform::Unexpected(BandFailure{PictureProblem::Cancelled, {}});
    }
    if (outcome.problem != PictureProblem::None) {
        return platform::Unexpected(BandFailure{outcome.problem, outcome.claimed});
    }
    return BandsRead{outcome.claimed, outcome.endsEarly};
}

} // namespace tessarine::picture::detail
