#pragma once

#include <atomic>
#include <optional>

#include <QImage>
#include <QString>

#include "picture/Resample.h"
#include "picture/qt/SourcePicture.h"

namespace tessarine::picture {

// What one pass over a picture file makes.
struct FitFileRequest {
    // The picture the fit window shows and fits from: the whole picture, reduced in linear
    // light so that its longer side is at most WorkingSide, transparency kept.
    bool workingPicture = true;
    // The 32 x 32 fitted picture of this mode (the centred square for Fill), reduced from
    // the decoded picture itself, transparent parts over backColor.
    std::optional<FitMode> mode;
    QRgb backColor = 0;
    // Set from another thread to stop the loading; the result is then Cancelled.
    const std::atomic<bool>* cancel = nullptr;
};

struct FittedFile {
    // The picture holds the working picture when one was asked for. The size is the whole
    // picture's after the orientation.
    SourcePicture source;
    QImage fitted; // QImage::Format_RGB32, when a mode was asked for
};

// Reads the picture file for the fit in one pass, as its EXIF orientation turns it and in
// sRGB (a colour profile that does not match the pixels, such as a grey profile in a
// colour file, is ignored). JPEG, PNG, BMP and GIF files are decoded band by band straight
// into the area averages, so a picture of any size up to 65500 x 65500 needs only a few rows
// of memory; a JPEG is decoded at a reduced scale where that changes no result channel by
// more than one level. What cannot be decoded in bands (a progressive JPEG, an interlaced
// PNG, the other formats) is decoded whole within SourcePicture's limit.
FittedFile FitFile(const QString& path, const FitFileRequest& request);

} // namespace tessarine::picture
