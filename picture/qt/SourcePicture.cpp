#include "picture/qt/SourcePicture.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "picture/JpegFrame.h"
#include "picture/qt/PictureReading.h"

namespace tessarine {

namespace {

constexpr std::int64_t BytesPerMegabyte = 1024 * 1024;
// Pictures end up as 32-bit pixels, whatever their stored depth; deeper formats (16 bits
// per channel) take what their depth says.
constexpr std::int64_t SmallestBytesPerPixel = 4;
// Enough of a JPEG file to reach its first scan past the usual metadata.
constexpr qint64 JpegHeadBytes = 1024 * 1024;

SourcePicture failure(PictureProblem problem, QSize claimedSize = {}) {
    SourcePicture result;
    result.problem = problem;
    result.claimedSize = claimedSize;
    return result;
}

// What a failed read() means for the user. The reader says "invalid data" both for a
// broken stream and for a picture that it refused under its allocation limit, so the
// need is checked first by the caller and whatever reaches here is damage.
PictureProblem problemOfReadError(QImageReader::ImageReaderError error) {
    switch (error) {
    case QImageReader::FileNotFoundError:
        return PictureProblem::Missing;
    case QImageReader::DeviceError:
        return PictureProblem::Unreadable;
    case QImageReader::UnsupportedFormatError:
        return PictureProblem::NotAPicture;
    case QImageReader::InvalidDataError:
    case QImageReader::UnknownError:
        break;
    }
    return PictureProblem::Damaged;
}

// For a file that holds several pictures (an icon file), moves the reader to the 32 x 32
// one if there is one; otherwise the reader stays on the first picture.
void chooseIconPicture(QImageReader& reader) {
    const int count = reader.imageCount();
    if (count <= 1) {
        return;
    }
    const QSize preferred(SourcePicture::PreferredIconSide, SourcePicture::PreferredIconSide);
    for (int index = 0; index < count; ++index) {
        if (reader.jumpToImage(index) && reader.size() == preferred) {
            return;
        }
    }
    reader.jumpToImage(0);
}

std::int64_t pixelBytes(QSize size, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const std::int64_t perPixel = std::max<std::int64_t>(SmallestBytesPerPixel, depth / 8);
    return std::int64_t{size.width()} * size.height() * perPixel;
}

} // namespace

namespace picture::detail {

std::optional<PictureProblem> OpenPicture(const QString& path, QFile& file,
                                          QImageReader& reader) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        return PictureProblem::Missing;
    }
    if (!info.isFile()) {
        return PictureProblem::NotAFile;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return PictureProblem::Unreadable;
    }
    reader.setDevice(&file);
    reader.setAllocationLimit(SourcePicture::AllocationLimitMegabytes);
    // The file's content decides the format, never its name: a JPEG saved as .bmp loads.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        // canRead() answers from the first bytes; a header that names a known format but
        // ends at once still counts as damage.
        return reader.format().isEmpty() ? PictureProblem::NotAPicture : PictureProblem::Damaged;
    }
    chooseIconPicture(reader);
    return std::nullopt;
}

bool IsJpeg(const QImageReader& reader) {
    return reader.format() == "jpeg";
}

std::int64_t DecodeNeed(const QString& path, const QImageReader& reader, QSize claimed,
                        QSize decoded, int copies) {
    if (IsJpeg(reader)) {
        // The JPEG decoder writes the picture at its decoded size; a progressive file
        // also keeps every coefficient of the full-size picture until its last scan.
        std::int64_t need = std::int64_t{decoded.width()} * decoded.height() *
                            SmallestBytesPerPixel * copies;
        QFile head(path);
        if (head.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = head.read(JpegHeadBytes);
            const auto frame = picture::ReadJpegFrame(std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                static_cast<std::size_t>(bytes.size())));
            if (frame && frame->wholePictureBuffer) {
                need += frame->coefficientBytes;
            }
        }
        return need;
    }
    // Every other reader decodes the whole picture at its own depth.
    return pixelBytes(claimed, reader.imageFormat()) * copies;
}

bool ExceedsAllocationLimit(std::int64_t bytes) {
    return bytes > SourcePicture::AllocationLimitMegabytes * BytesPerMegabyte;
}

SourcePicture Refused(PictureProblem problem, QSize claimedSize) {
    return failure(problem, claimedSize);
}

PictureProblem ProblemOfReadError(const QImageReader& reader) {
    return problemOfReadError(reader.error());
}

} // namespace picture::detail

SourcePicture SourcePicture::Load(const QString& path) {
    return LoadTopLeft(path, QSize(PreferredIconSide, PreferredIconSide));
}

SourcePicture SourcePicture::LoadTopLeft(const QString& path, QSize box) {
    QFile file;
    QImageReader reader;
    if (const auto problem = picture::detail::OpenPicture(path, file, reader)) {
        return failure(*problem);
    }

    // The box shows only the top-left pixels, so only they are decoded.
    const QSize claimed = reader.size();
    QSize decoded = claimed;
    if (claimed.isValid()) {
        const QRect needed = QRect(QPoint(0, 0), box) & QRect(QPoint(0, 0), claimed);
        reader.setClipRect(needed);
        decoded = needed.size();
    }
    // Refuse a picture that would need too much memory before read() reserves any.
    if (claimed.isValid() && picture::detail::ExceedsAllocationLimit(
                                 picture::detail::DecodeNeed(path, reader, claimed, decoded, 1))) {
        return failure(PictureProblem::TooLarge, claimed);
    }

    SourcePicture result;
    result.picture = reader.read();
    if (result.picture.isNull()) {
        return failure(problemOfReadError(reader.error()));
    }
    result.size = claimed.isValid() ? claimed : result.picture.size();
    return result;
}

QString PictureProblemReason(PictureProblem problem) {
    switch (problem) {
    case PictureProblem::None:
        return {};
    case PictureProblem::Missing:
        return QString::fromLatin1(QT_TRANSLATE_NOOP("tessarine::SourcePicture", "missing"));
    case PictureProblem::NotAFile:
        return QString::fromLatin1(
            QT_TRANSLATE_NOOP("tessarine::SourcePicture", "not a regular file"));
    case PictureProblem::Unreadable:
        return QString::fromLatin1(QT_TRANSLATE_NOOP("tessarine::SourcePicture", "unreadable"));
    case PictureProblem::NotAPicture:
        return QString::fromLatin1(
            QT_TRANSLATE_NOOP("tessarine::SourcePicture", "not a picture Tessarine can read"));
    case PictureProblem::Damaged:
        return QString::fromLatin1(QT_TRANSLATE_NOOP("tessarine::SourcePicture", "damaged"));
    case PictureProblem::TooLarge:
        return QString::fromLatin1(QT_TRANSLATE_NOOP("tessarine::SourcePicture", "too large"));
    }
    return {};
}

QString PictureProblemMessage(const QString& path, const SourcePicture& result) {
    // The reasons stay English where a program reads them; the message is for the user.
    QString reason = QCoreApplication::translate(
        "tessarine::SourcePicture", PictureProblemReason(result.problem).toUtf8().constData());
    if (result.problem == PictureProblem::TooLarge && result.claimedSize.isValid()) {
        reason += QCoreApplication::translate("tessarine::SourcePicture", " (%1 x %2 pixels)")
                      .arg(result.claimedSize.width())
                      .arg(result.claimedSize.height());
    }
    return QCoreApplication::translate("tessarine::SourcePicture",
                                       "Tessarine could not load the picture\n%1\n\nThis file "
                                       "is %2. The source picture stays as it was.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace tessarine
