#pragma once

// The steps that the source box's loading and the fit's decoding share; not for callers
// outside picture/qt.

#include <cstdint>
#include <cstdio>

#include <QFile>
#include <QImageReader>
#include <QSize>
#include <QString>

#include "picture/qt/SourcePicture.h"
#include "platform/Expected.h"

namespace tessarine::picture::detail {

// Opens the file and sets the reader on it (allocation limit, format from the content, the
// 32 x 32 picture of an icon file). Fails with the problem when the file cannot be read.
platform::Expected<void, PictureProblem> OpenPicture(const QString& path, QFile& file,
                                                     QImageReader& reader);

// The bytes Qt's reader needs for a picture of the claimed size, copies times over (a
// turned picture is made as a second copy). JPEG, PNG, GIF and most BMP files never come here: they
// are decoded in bands.
std::int64_t DecodeNeed(const QImageReader& reader, QSize claimed, int copies);

bool ExceedsAllocationLimit(std::int64_t bytes);

// The picture file as a stream for a band decoder, opened only when it is a regular file,
// as OpenPicture opens it; null when it cannot be.
std::FILE* OpenPictureStream(const QString& path);

SourcePicture Refused(PictureProblem problem, QSize claimedSize = {});

PictureProblem ProblemOfReadError(const QImageReader& reader);

// The fit's picture decoded whole by Qt's reader, for the formats without a band decoder:
// turned, in sRGB, reduced to WorkingSide, within the allocation limit.
SourcePicture LoadWholeForFit(const QString& path);

} // namespace tessarine::picture::detail
