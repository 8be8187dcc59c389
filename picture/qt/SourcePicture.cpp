#include "picture/qt/SourcePicture.h"

#include <cstdint>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace tessarine {

namespace {

constexpr std::int64_t BytesPerMegabyte = 1024 * 1024;
// The picture ends up as 32-bit pixels in the source box, whatever its stored depth.
constexpr std::int64_t BytesPerPixel = 4;

SourcePicture failure(PictureProblem problem, QSize claimedSize = {}) {
    SourcePicture result;
    result.problem = problem;
    result.claimedSize = claimedSize;
    return result;
}

bool exceedsAllocationLimit(QSize size) {
    const std::int64_t bytes =
        static_cast<std::int64_t>(size.width()) * size.height() * BytesPerPixel;
    return bytes > SourcePicture::AllocationLimitMegabytes * BytesPerMegabyte;
}

// What a failed read() means for the user. The reader says "invalid data" both for a
// broken stream and for a picture that it refused under its allocation limit, so the
// size is checked first by the caller and whatever reaches here is damage.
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

} // namespace

SourcePicture SourcePicture::Load(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        return failure(PictureProblem::Missing);
    }
    if (!info.isFile()) {
        return failure(PictureProblem::NotAFile);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failure(PictureProblem::Unreadable);
    }

    QImageReader reader(&file);
    reader.setAllocationLimit(AllocationLimitMegabytes);
    // The file's content decides the format, never its name: a JPEG saved as .bmp loads.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        // canRead() answers from the first bytes; a header that names a known format but
        // ends at once still counts as damage.
        return failure(reader.format().isEmpty() ? PictureProblem::NotAPicture
                                                 : PictureProblem::Damaged);
    }
    chooseIconPicture(reader);

    // Refuse a picture whose header claims a huge size before read() reserves its memory.
    const QSize claimed = reader.size();
    if (claimed.isValid() && exceedsAllocationLimit(claimed)) {
        return failure(PictureProblem::TooLarge, claimed);
    }

    SourcePicture result;
    result.picture = reader.read();
    if (result.picture.isNull()) {
        return failure(problemOfReadError(reader.error()));
    }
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
