#include "picture/qt/SourcePicture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include "picture/qt/BmpBands.h"
#include "picture/qt/FileNames.h"
#include "picture/qt/JpegBands.h"
#include "picture/qt/PictureReading.h"
#include "picture/qt/PngBands.h"

namespace tessarine::picture {

namespace {

constexpr std::int64_t BytesPerMegabyte = 1024 * 1024;
// Pictures end up as 32-bit pixels, whatever their stored depth; deeper formats (16 bits
// per channel) take what their depth says.
constexpr std::int64_t SmallestBytesPerPixel = 4;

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

namespace detail {

platform::Expected<void, PictureProblem> OpenPicture(const QString& path, QFile& file,
                                                     QImageReader& reader) {
    // A FIFO or a device is refused before anything opens it: reading one could wait for
    // ever.
    const auto opened = OpenRegularFile(BytesFromName(path));
    if (!opened) {
        switch (opened.error().kind) {
        case FileRefusal::Kind::Missing:
            return platform::Unexpected(PictureProblem::Missing);
        case FileRefusal::Kind::NotAFile:
            return platform::Unexpected(PictureProblem::NotAFile);
        case FileRefusal::Kind::Unreadable:
            break;
        }
        return platform::Unexpected(PictureProblem::Unreadable);
    }
    if (!file.open(*opened, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*opened);
        return platform::Unexpected(PictureProblem::Unreadable);
    }
    if (file.size() > SourcePicture::LargestFileBytes) {
        return platform::Unexpected(PictureProblem::TooLarge);
    }
    reader.setDevice(&file);
    reader.setAllocationLimit(SourcePicture::AllocationLimitMegabytes);
    // The file's content decides the format, never its name: a JPEG saved as .bmp loads.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        // canRead() answers from the first bytes; a header that names a known format but
        // ends at once still counts as damage.
        return platform::Unexpected(reader.format().isEmpty() ? PictureProblem::NotAPicture
                                                              : PictureProblem::Damaged);
    }
    chooseIconPicture(reader);
    return {};
}

std::int64_t DecodeNeed(const QImageReader& reader, QSize claimed, int copies) {
    // Qt's readers decode the whole picture at its own depth.
    return pixelBytes(claimed, reader.imageFormat()) * copies;
}

bool ExceedsAllocationLimit(std::int64_t bytes) {
    return bytes > SourcePicture::AllocationLimitMegabytes * BytesPerMegabyte;
}

std::FILE* OpenPictureStream(const QString& path) {
    const auto opened = OpenRegularFile(BytesFromName(path));
    if (!opened) {
        return nullptr;
    }
    std::FILE* stream = ::fdopen(*opened, "rb");
    if (stream == nullptr) {
        ::close(*opened);
    }
    return stream;
}

SourcePicture Refused(PictureProblem problem, QSize claimedSize) {
    return failure(problem, claimedSize);
}

PictureProblem ProblemOfReadError(const QImageReader& reader) {
    return problemOfReadError(reader.error());
}

} // namespace detail

namespace {

// The top-left corner of a JPEG or PNG file, decoded band by band: only the rows of the
// corner are decoded, so any size within the decoders' reach loads.
SourcePicture cornerInBands(std::FILE* file, picture::detail::BandFormat format, QSize box,
                            const std::atomic<bool>* cancel) {
    QImage corner;
    int rowsSeen = 0;
    picture::detail::BandReading reading;
    reading.cancel = cancel;
    constexpr std::int64_t limit =
        std::int64_t{SourcePicture::AllocationLimitMegabytes} * BytesPerMegabyte;
    bool tooLarge = false;
    reading.header = [&corner, &tooLarge, box](const picture::detail::BandHeader& header) {
        const QSize kept = header.stored.boundedTo(box);
        if (std::int64_t{kept.width()} * kept.height() * SmallestBytesPerPixel > limit) {
            tooLarge = true; // a box as large as the picture, for a picture beyond the limit
            return 0;
        }
        corner = QImage(kept, header.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return corner.isNull() ? 0 : 1;
    };
    reading.band = [&corner, &rowsSeen](int firstRow, const picture::PixelView& rows) {
        for (int y = 0; y < rows.height && firstRow + y < corner.height(); ++y) {
            std::memcpy(corner.scanLine(firstRow + y), rows.Row(y),
                        static_cast<std::size_t>(corner.width()) * sizeof(picture::PackedColor));
        }
        rowsSeen = firstRow + rows.height;
        return rowsSeen < corner.height();
    };
    const auto outcome = picture::detail::ReadBands(format, file, reading, limit);
    if (!outcome && outcome.error().problem == PictureProblem::Cancelled) {
        return failure(PictureProblem::Cancelled);
    }
    if (tooLarge) {
        return failure(PictureProblem::TooLarge,
                       outcome ? outcome->stored : outcome.error().claimed);
    }
    if (!outcome) {
        return failure(outcome.error().problem, outcome.error().claimed);
    }
    if (corner.isNull()) {
        return failure(PictureProblem::Damaged);
    }
    SourcePicture result;
    // Rows of the corner that the file lacks are grey.
    for (int y = rowsSeen; y < corner.height(); ++y) {
        std::fill_n(reinterpret_cast<QRgb*>(corner.scanLine(y)), corner.width(),
                    picture::detail::MissingGrey);
    }
    result.endsEarly = outcome->endsEarly;
    result.picture = corner;
    result.size = outcome->stored;
    return result;
}

} // namespace

SourcePicture SourcePicture::Load(const QString& path, const std::atomic<bool>* cancel) {
    return LoadTopLeft(path, QSize(PreferredIconSide, PreferredIconSide), cancel);
}

SourcePicture SourcePicture::LoadTopLeft(const QString& path, QSize box,
                                         const std::atomic<bool>* cancel) {
    QFile file;
    QImageReader reader;
    if (const auto opened = picture::detail::OpenPicture(path, file, reader); !opened) {
        return failure(opened.error());
    }
    if (const auto banded = picture::detail::BandFormatOf(reader.format())) {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> bands(
            picture::detail::OpenPictureStream(path), &std::fclose);
        if (!bands) {
            return failure(PictureProblem::Unreadable);
        }
        if (*banded != picture::detail::BandFormat::Bmp ||
            picture::detail::IsBandedBmp(bands.get())) {
            return cornerInBands(bands.get(), *banded, box, cancel);
        }
    }

    // The box shows only the top-left pixels, so only they are decoded.
    const QSize claimed = reader.size();
    if (claimed.isValid()) {
        reader.setClipRect(QRect(QPoint(0, 0), box) & QRect(QPoint(0, 0), claimed));
    }
    // Refuse a picture that would need too much memory before read() reserves any.
    if (claimed.isValid() &&
        picture::detail::ExceedsAllocationLimit(picture::detail::DecodeNeed(reader, claimed, 1))) {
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
    case PictureProblem::Cancelled:
        return QString::fromLatin1(
            QT_TRANSLATE_NOOP("tessarine::SourcePicture", "not loaded: the loading was stopped"));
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

QString PictureEndsEarlyMessage() {
    return QCoreApplication::translate("tessarine::SourcePicture",
                                       "The picture ends early; the missing part is grey.");
}

} // namespace tessarine::picture
