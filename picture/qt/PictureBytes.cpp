#include "picture/qt/PictureBytes.h"

#include <cstdio>
#include <memory>
#include <optional>

#include <QBuffer>
#include <QImageReader>

#include "picture/qt/BmpBands.h"
#include "picture/qt/PictureBands.h"
#include "picture/qt/PictureReading.h"

namespace tessarine::picture {

namespace {

constexpr std::int64_t LimitBytes =
    std::int64_t{SourcePicture::AllocationLimitMegabytes} * 1024 * 1024;
// A JPEG's data is checked at an eighth of its size: every coded block is still decoded,
// only the inverse transform is smaller.
constexpr int CheckedJpegReduction = 8;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The problem of a stream that a band decoder reads, or none for a BMP file of a kind that
// only Qt's reader decodes.
std::optional<PictureProblem> problemInBands(const QByteArray& bytes, detail::BandFormat format) {
    // The stream reads the bytes where they are; the decoders never write to it.
    const std::unique_ptr<std::FILE, FileCloser> file(::fmemopen(
        const_cast<char*>(bytes.constData()), static_cast<std::size_t>(bytes.size()), "rb"));
    if (!file) {
        return PictureProblem::TooLarge;
    }
    if (format == detail::BandFormat::Bmp && !detail::IsBandedBmp(file.get())) {
        return std::nullopt;
    }
    detail::BandReading reading;
    reading.header = [](const detail::BandHeader& header) {
        return header.reducible ? CheckedJpegReduction : 1;
    };
    reading.band = [](int, const PixelView&) { return true; };
    const auto read = detail::ReadBands(format, file.get(), reading, LimitBytes);
    return read ? PictureProblem::None : read.error().problem;
}

} // namespace

PictureProblem ProblemOfPictureBytes(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return PictureProblem::NotAPicture;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        return reader.format().isEmpty() ? PictureProblem::NotAPicture : PictureProblem::Damaged;
    }
    if (const auto banded = detail::BandFormatOf(reader.format())) {
        if (const std::optional<PictureProblem> problem = problemInBands(bytes, *banded)) {
            return *problem;
        }
    }
    // The other formats, as the fit decodes them: their need worked out from the header
    // first, then decoded within the same limit that loading a file sets.
    reader.setAllocationLimit(SourcePicture::AllocationLimitMegabytes);
    reader.setAutoTransform(true);
    const QSize claimed = reader.size();
    const int copies = reader.transformation() == QImageIOHandler::TransformationNone ? 1 : 2;
    if (claimed.isValid() &&
        detail::ExceedsAllocationLimit(detail::DecodeNeed(reader, claimed, copies))) {
        return PictureProblem::TooLarge;
    }
    if (reader.read().isNull()) {
        return detail::ProblemOfReadError(reader);
    }
    return PictureProblem::None;
}

} // namespace tessarine::picture
