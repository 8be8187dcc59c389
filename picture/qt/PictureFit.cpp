/*
 * Turns decoded pictures into the small images that a box shows, and decodes whole those that Qt's
 * reader has to read. LoadWholeForFit brings a file to sRGB and 32-bit pixels and reduces it to
 * the working side; AdjustPicture can then change its colours, and FitPicture or FitPictureToBox
 * resamples a part of it over an opaque back colour. TopLeftPicture and SourceBoxPicture copy
 * pixels unscaled instead. The resampling reads images through ViewOf, which takes 32-bit formats,
 * so other formats are converted first.
 */
#include "picture/qt/PictureFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QColorSpace>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

#include "picture/qt/PictureReading.h"
#include "picture/qt/RowPieces.h"

namespace tessarine::picture {

namespace {

// Copies row by row, since the grid's rows follow each other without gaps while the image sets the
// start of its own lines. The format must have 32 bits per pixel, as each row takes width *
// sizeof(PackedColor) bytes.
QImage imageOf(const PixelGrid& grid, QImage::Format format) {
    QImage image(grid.width, grid.height, format);
    for (int y = 0; y < grid.height; ++y) {
        std::memcpy(image.scanLine(y),
                    grid.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.width),
                    static_cast<std::size_t>(grid.width) * sizeof(PackedColor));
    }
    return image;
}

// Reduces a picture whose longer side is beyond WorkingSide, in linear light.
QImage reducedToWorkingSide(const QImage& picture) {
    const int longer = std::max(picture.width(), picture.height());
    if (longer <= WorkingSide) {
        return picture;
    }
    // One scale for both sides keeps the shape: 6000 x 4000 gives 2048 / 6000 = 0.3413 and so 2048
    // x 1365. For 10000 x 2 the height would round to 0, which the clamp raises to 1.
    const double scale = double(WorkingSide) / longer;
    PixelGrid grid;
    grid.width = std::clamp(int(std::lround(picture.width() * scale)), 1, WorkingSide);
    grid.height = std::clamp(int(std::lround(picture.height() * scale)), 1, WorkingSide);
    grid.pixels.resize(static_cast<std::size_t>(grid.width) *
                       static_cast<std::size_t>(grid.height));
    const SourceArea whole{0, 0, double(picture.width()), double(picture.height())};
    const TargetRect target{0, 0, grid.width, grid.height};
    // Transparency has to survive the reduction, since the back colour is not known until
    // FitPicture or FitPictureToBox is called.
    if (picture.hasAlphaChannel()) {
        ResampleAreaKeepingAlpha(ViewOf(picture), whole, target, grid);
        return imageOf(grid, QImage::Format_ARGB32);
    }
    ResampleArea(ViewOf(picture), whole, PackColor(0, 0, 0), target, grid);
    return imageOf(grid, QImage::Format_RGB32);
}

} // namespace

QRgb SourceBackColor() {
    return QGuiApplication::palette().color(QPalette::Base).rgb();
}

// The view points into the picture's own pixels and owns nothing, so the picture must outlive it
// and stay unchanged meanwhile. The stride is counted in pixels, not bytes: a line of 400 bytes
// gives 100.
PixelView ViewOf(const QImage& picture) {
    return {reinterpret_cast<const PackedColor*>(picture.constBits()), picture.width(),
            picture.height(),
            static_cast<std::ptrdiff_t>(picture.bytesPerLine() / sizeof(PackedColor))};
}

QImage FitPicture(const QImage& decoded, FitMode mode, QRgb backColor, const QRectF& square) {
    // Shares the pixels of decoded until a conversion replaces them. It has to live to the end of
    // the function, because view points into it.
    QImage source = decoded;
    if (source.format() != QImage::Format_ARGB32 && source.format() != QImage::Format_RGB32) {
        source = detail::ConvertedInPieces(source, source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                            : QImage::Format_RGB32);
    }
    const PixelView view = ViewOf(source);
    const SourceArea area =
        square.isNull() ? CentredSquare(view.width, view.height)
                        : SourceArea{square.x(), square.y(), square.width(), square.height()};
    // Forces the back colour to be opaque whatever alpha the caller gave: 0x00336699 becomes
    // 0xFF336699.
    const PixelGrid grid = FitToSquare(view, mode, backColor | 0xFF000000u, area);
    return imageOf(grid, QImage::Format_RGB32);
}

// Works as FitPicture does, but the box sets both the size of the result and the shape of the
// centred area used when area is null.
QImage FitPictureToBox(const QImage& decoded, FitMode mode, QRgb backColor, QSize box,
                       const QRectF& area) {
    QImage source = decoded;
    if (source.format() != QImage::Format_ARGB32 && source.format() != QImage::Format_RGB32) {
        source = detail::ConvertedInPieces(source, source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                            : QImage::Format_RGB32);
    }
    const PixelView view = ViewOf(source);
    const BoxSize boxSize{box.width(), box.height()};
    const SourceArea taken = area.isNull()
                                 ? CentredArea(view.width, view.height, boxSize)
                                 : SourceArea{area.x(), area.y(), area.width(), area.height()};
    const PixelGrid grid = FitToBox(view, mode, backColor | 0xFF000000u, taken, boxSize);
    return imageOf(grid, QImage::Format_RGB32);
}

QImage TopLeftPicture(const QImage& loaded, QRgb backColor, QSize box) {
    QImage result(box, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill must come before the drawing: a 100 x 20
    // picture in a 32 x 32 box loses its columns from 32 on and leaves rows 20 to 31 in the back
    // colour.
    result.fill(backColor);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, loaded);
    painter.end();
    return result;
}

QImage SourceBoxPicture(const QImage& loaded, QRgb backColor) {
    return TopLeftPicture(loaded, backColor, QSize(FittedSide, FittedSide));
}

SourcePicture detail::LoadWholeForFit(const QString& path) {
    // Declared before the reader so that it is destroyed after it, as the reader is set on this
    // file.
    QFile file;
    QImageReader reader;
    if (const auto opened = detail::OpenPicture(path, file, reader); !opened) {
        return detail::Refused(opened.error());
    }
    reader.setAutoTransform(true);

    const QSize claimed = reader.size();
    // Turning or mirroring makes a second picture beside the decoded one.
    const QImageIOHandler::Transformations turn = reader.transformation();
    const int copies = turn == QImageIOHandler::TransformationNone ? 1 : 2;
    // Judged from the header, before read() allocates the pixels. A format that doesn't tell its
    // size beforehand skips this check.
    if (claimed.isValid() &&
        detail::ExceedsAllocationLimit(detail::DecodeNeed(reader, claimed, copies))) {
        return detail::Refused(PictureProblem::TooLarge, claimed);
    }

    SourcePicture result;
    QImage picture = reader.read();
    if (picture.isNull()) {
        return detail::Refused(detail::ProblemOfReadError(reader));
    }
    // Into sRGB and 32-bit pixels, a few rows at a time (see RowPieces.h).
    const QColorSpace sRgb(QColorSpace::SRgb);
    // A picture without a valid colour space is taken as sRGB already, and its values stay as they
    // are.
    const bool otherSpace = picture.colorSpace().isValid() && picture.colorSpace() != sRgb;
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (picture.format() == format) {
        if (otherSpace) {
            // The pixels already have the right layout, so they are changed in place and no second
            // picture is needed.
            detail::ApplyColorTransformInPieces(
                picture, picture.colorSpace().transformationToColorSpace(sRgb));
            picture.setColorSpace(sRgb);
        }
    } else {
        // Made once, ahead of the pieces, and left empty when the colours need no change.
        const QColorTransform toSrgb =
            otherSpace ? picture.colorSpace().transformationToColorSpace(sRgb) : QColorTransform();
        picture = detail::MadeInPieces(picture, format, [&](QImage& piece) {
            if (otherSpace) {
                // The colours are transformed before the piece is converted, so that a picture
                // with more than 8 bits per channel is rounded to 8 bits after the transform and
                // not before it. The transform changes pixels but not the colour space the piece
                // carries, hence the next call.
                piece.applyColorTransform(toSrgb);
                piece.setColorSpace(sRgb);
            }
            piece.convertTo(format);
        });
        if (picture.isNull()) {
            return detail::Refused(PictureProblem::TooLarge, claimed);
        }
    }
    // The reduction comes last, on sRGB values, while the size below is still that of the whole
    // picture.
    result.picture = reducedToWorkingSide(picture);
    result.size = claimed.isValid() ? claimed : picture.size();
    // The 90 degree flag is also part of the 270 degree turn and of the turns combined with
    // mirroring, so one test covers each turn that swaps width and height.
    if (turn.testFlag(QImageIOHandler::TransformationRotate90)) {
        result.size.transpose();
    }
    return result;
}

QImage AdjustPicture(const QImage& picture, const Adjustments& adjustments) {
    if (adjustments.IsNeutral() || picture.isNull()) {
        return picture;
    }
    QImage adjusted = detail::ConvertedInPieces(
        picture, picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Goes through scanLine, which detaches adjusted if it still shares its pixels with picture;
    // the caller's picture stays unchanged.
    for (int y = 0; y < adjusted.height(); ++y) {
        AdjustPixels(reinterpret_cast<PackedColor*>(adjusted.scanLine(y)),
                     static_cast<std::size_t>(adjusted.width()), adjustments);
    }
    return adjusted;
}

} // namespace tessarine::picture
