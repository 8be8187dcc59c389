#pragma once

#include <optional>

#include <QSize>
#include <QString>

namespace tessarine::cli {

// What the first bytes of a picture file tell before it is decoded: its size, and whether
// the fit's decoders read it a band of rows at a time (a baseline JPEG whose first scan holds
// every component, a PNG that is not interlaced, BMP and GIF) or must decode it whole.
struct PictureHeader {
    QSize size;
    bool inBands = false;
};

// The header of the picture at path, read straight from the file for PNG and JPEG (asking an
// image reader instead sets up a plug-in for each picture, which costs more than a small
// picture's mapping), from Qt's image reader for BMP and GIF. Nothing for a file that does
// not say, which is then left to the decoder.
std::optional<PictureHeader> ReadPictureHeader(const QString& path);

} // namespace tessarine::cli
