#include "chart/qt/PngFile.h"

#include <csetjmp>

#include <QIODevice>
#include <QImage>

#include <png.h>

namespace tessarine::chart {
namespace {

constexpr int FastestLevel = 1;

struct Destination {
    QIODevice* device = nullptr;
    QString error;
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* destination = static_cast<Destination*>(png_get_io_ptr(png));
    if (destination->device->write(reinterpret_cast<const char*>(data),
                                   static_cast<qint64>(length)) != static_cast<qint64>(length)) {
        destination->error = destination->device->errorString();
        png_error(png, "write failed");
    }
}

void flushData(png_structp) {}

void reportError(png_structp png, png_const_charp message) {
    auto* destination = static_cast<Destination*>(png_get_io_ptr(png));
    if (destination != nullptr && destination->error.isEmpty()) {
        destination->error = QString::fromUtf8(message);
    }
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Everything between setjmp and the end is plain C data, so that a jump back from libpng
// skips no destructor.
bool encode(png_structp png, png_infop info, const QImage& image) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, static_cast<png_uint_32>(image.dotsPerMeterX()),
                 static_cast<png_uint_32>(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, FastestLevel);
    png_write_info(png, info);
    // RGB32 holds each pixel as the bytes blue, green, red, unused on a little-endian
    // machine; libpng takes them so and drops the fourth.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int row = 0; row < image.height(); ++row) {
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(row)));
    }
    png_write_end(png, info);
    return true;
}

} // namespace

platform::Expected<void, QString> WritePng(QIODevice& output, const QImage& image) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 rows are handed over as BGRX bytes");
    const QImage rgb = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    Destination destination{&output, {}};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &destination, reportError, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return platform::Unexpected(QStringLiteral("there is not enough memory"));
    }
    png_set_write_fn(png, &destination, writeData, flushData);
    const bool written = encode(png, info, rgb);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        return platform::Unexpected(destination.error);
    }
    return {};
}

} // namespace tessarine::chart
