/*
 * Splits work on a large picture into strips of rows and runs Qt's conversions strip by strip on
 * the calling thread. RowsPerPiece sets the strip height for both paths: MadeInPieces copies each
 * strip, lets a callback convert it and gathers the results in a new picture, while
 * ApplyColorTransformInPieces changes the picture's own rows.
 */
#include "picture/qt/RowPieces.h"

#include <algorithm>
#include <cstring>

#include <QColorSpace>

namespace tessarine::picture::detail {

namespace {

// Qt shares out a conversion of two or more 65536-pixel segments; a piece stays below
// that in pixels, and in bytes as well, which some of its conversions count instead.
constexpr qsizetype PieceLimit = qsizetype{65536} * 2 - 1;

} // namespace

// A 32-bit picture 1000 pixels wide has 4000 bytes per line, so a piece gets 131071 / 4000 = 32
// rows. A line longer than the limit still gives one row, which keeps the callers' loops moving.
int RowsPerPiece(const QImage& image) {
    const qsizetype width = std::max(1, image.width());
    const qsizetype lineBytes = std::max<qsizetype>(1, image.bytesPerLine());
    return static_cast<int>(std::max<qsizetype>(1, PieceLimit / std::max(width, lineBytes)));
}

QImage MadeInPieces(const QImage& image, QImage::Format format,
                    const std::function<void(QImage& piece)>& step) {
    if (image.isNull()) {
        return {};
    }
    QImage made(image.size(), format);
    if (made.isNull()) {
        return {};
    }
    const int rows = RowsPerPiece(image);
    for (int top = 0; top < image.height(); top += rows) {
        const int height = std::min(rows, image.height() - top);
        QImage piece = image.copy(0, top, image.width(), height);
        piece.setColorSpace(image.colorSpace());
        step(piece);
        if (piece.format() != format || piece.size() != QSize(image.width(), height)) {
            return {};
        }
        // Line lengths can differ by padding, so the shorter one bounds the copy.
        const auto lineBytes =
            static_cast<std::size_t>(std::min(piece.bytesPerLine(), made.bytesPerLine()));
        for (int y = 0; y < height; ++y) {
            std::memcpy(made.scanLine(top + y), piece.constScanLine(y), lineBytes);
        }
        // Colour space and table come from the first piece alone, so step must give every piece
        // the same ones.
        if (top == 0) {
            made.setColorSpace(piece.colorSpace());
            made.setColorTable(piece.colorTable());
        }
    }
    made.setDotsPerMeterX(image.dotsPerMeterX());
    made.setDotsPerMeterY(image.dotsPerMeterY());
    return made;
}

QImage ConvertedInPieces(const QImage& image, QImage::Format format) {
    if (image.format() == format) {
        return image;
    }
    return MadeInPieces(image, format, [format](QImage& piece) { piece.convertTo(format); });
}

void ApplyColorTransformInPieces(QImage& image, const QColorTransform& transform) {
    // scanLine() detaches a shared picture first, so other copies of it keep their pixels.
    const int rows = RowsPerPiece(image);
    for (int top = 0; top < image.height(); top += rows) {
        const int height = std::min(rows, image.height() - top);
        // The piece is the picture's own rows: the transform writes them in place.
        QImage piece(image.scanLine(top), image.width(), height, image.bytesPerLine(),
                     image.format());
        piece.applyColorTransform(transform);
    }
}

} // namespace tessarine::picture::detail
