#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include "picture/Adjustments.h"
#include "picture/Resample.h"
#include "picture/qt/SourcePicture.h"

namespace tessarine::picture {

// The longer side beyond which the fit works from a reduced copy of the picture: every one
// of the 32 result pixels across then still stands for 64 working pixels, and a new result
// is made within a frame while the user drags.
inline constexpr int WorkingSide = 2048;

// The source box's back colour: the background of a text-entry field in the program's
// palette, which transparent pictures are put over.
QRgb SourceBackColor();

// The 32 x 32 fitted picture (QImage::Format_RGB32) of a picture that LoadForFit decoded.
// For Fill the square (in the picture's pixels; edges may lie inside pixels) is the part
// taken; a null square takes the centred one. Transparent parts lie over backColor.
QImage FitPicture(const QImage& decoded, FitMode mode, QRgb backColor,
                  const QRectF& square = QRectF());

// The boxWidth x boxHeight fitted picture (QImage::Format_RGB32) for a box of any shape;
// for Fill the area is the part taken, a null area the centred one of the box's shape.
QImage FitPictureToBox(const QImage& decoded, FitMode mode, QRgb backColor, QSize box,
                       const QRectF& area = QRectF());

// The top-left box.width() x box.height() pixels of the picture, unscaled, over the back
// colour: the source box's way of taking a picture, for a box of any size.
QImage TopLeftPicture(const QImage& loaded, QRgb backColor, QSize box);

// Exactly what the source box holds after loading the picture: the back colour, and the
// picture unscaled over it with its top-left corner at the box's, cut off at 32 x 32.
QImage SourceBoxPicture(const QImage& loaded, QRgb backColor);

// Decodes the picture in the file for the fit: turned and mirrored as its EXIF orientation
// says, converted to sRGB when it carries another colour profile, reduced so that its
// longer side is at most WorkingSide (a JPEG is decoded at a reduced size straight away),
// transparency kept. The picture is QImage::Format_ARGB32 or Format_RGB32; size is the
// whole picture's size after the orientation. Problems and limits are those of
// SourcePicture::Load.
SourcePicture LoadForFit(const QString& path);

// The picture with its brightness, contrast, saturation and gamma adjusted; at the neutral
// values the very same picture, bit for bit. The result is Format_ARGB32 or Format_RGB32.
QImage AdjustPicture(const QImage& picture, const Adjustments& adjustments);

// The pixels of a picture in QImage::Format_ARGB32 or Format_RGB32 for the resampling.
PixelView ViewOf(const QImage& picture);

} // namespace tessarine::picture
