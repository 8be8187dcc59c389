#pragma once

// Qt's conversions of a picture (of format, of colour space) share the work among Qt's own
// thread pool once a picture has more than 131072 pixels, and wait until the pool's threads
// are done. Where the process may start no more threads, as under a limit on a user's
// processes, that wait never ends. These make Qt's calls on pieces of a few rows each, which
// Qt converts on the calling thread, for the same pixels as the one call would give; not for
// callers outside picture/qt.

#include <functional>

#include <QColorTransform>
#include <QImage>

namespace tessarine::picture::detail {

// The rows in one piece of the picture: at least one, and never so many that Qt would
// share the work out.
int RowsPerPiece(const QImage& image);

// The picture that step makes of each piece of rows (a copy of those rows, colour table and
// colour space and all), put together: step must leave every piece in format.
QImage MadeInPieces(const QImage& image, QImage::Format format,
                    const std::function<void(QImage& piece)>& step);

// image.convertToFormat(format), a piece at a time.
QImage ConvertedInPieces(const QImage& image, QImage::Format format);

// image.applyColorTransform(transform) for a picture of 32-bit pixels, a piece at a time, in
// its own memory.
void ApplyColorTransformInPieces(QImage& image, const QColorTransform& transform);

} // namespace tessarine::picture::detail
