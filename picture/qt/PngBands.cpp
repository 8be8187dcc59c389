/*
 * Decodes a PNG stream with libpng into 32-bit pixels and hands them to the sinks of a
 * BandReading. ReadPngBands owns the library's structures and the pixel buffer, and decode does
 * the reading: header first, then the transforms, then the rows. A picture without interlacing
 * goes out in bands of BandRows rows from one reused buffer, while an interlaced one is built up
 * whole and goes out as a single band. Library errors jump from onError back into decode, which
 * notes them in the shared Decoding, so the clean-up in ReadPngBands runs in those cases too.
 */
#include "picture/qt/PngBands.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace tessarine::picture::detail {

namespace {

// The widest and highest picture read; larger ones are refused as too large. The library's
// own check is opened up to what the format allows, so that the size is known to say so.
constexpr png_uint_32 LargestSide = 65535;
constexpr png_uint_32 LargestStoredSide = PNG_UINT_31_MAX;
// No ancillary chunk (text, profile) is held beyond this.
constexpr png_alloc_size_t LargestChunk = 16 * 1024 * 1024;
constexpr std::int64_t BytesPerPixel = 4;

// Drops the library's warnings, which libpng would write to stderr if it were given no function.
void onWarning(png_structp, png_const_charp) {}

// The decoding apart from any object with a destructor, since an error jumps straight
// back into it.
struct Decoding {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<PackedColor>* pixels = nullptr;
    const BandReading* reading = nullptr;
    BandHeader header;
    BandOutcome outcome;
    // First row of the next band, and so also the number of rows handed over so far; decode reads
    // it after an error.
    int nextRow = 0;
    // Set by onError just before the jump, to tell a lack of memory from broken data.
    bool tooLarge = false;
};

// libpng requires that an error function does not return, so this one ends in the jump to the
// setjmp in decode. The error pointer is the Decoding given to png_create_read_struct.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* decoding = static_cast<Decoding*>(png_get_error_ptr(png));
    if (std::strstr(message, "memory") != nullptr) {
        decoding->tooLarge = true; // the library could not allocate what it needs
    }
    png_longjmp(png, 1);
}

// Brings each colour type to four bytes per pixel, the size the row buffers count on. It must run
// after png_read_info and before png_read_update_info. The filler is added where a pixel has no
// alpha of its own: red 0x10, green 0x20, blue 0x30 is stored as 30 20 10 FF and read as
// 0xFF102030.
void setTransforms(Decoding& decoding) {
    png_structp png = decoding.png;
    png_infop info = decoding.info;
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png); // palettes and low depths to 8 bits, transparency to alpha
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_bgr(png); // blue first in memory: 0xAARRGGBB on a little-endian machine
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// Hands the first rows of the buffer to the band sink and passes on its answer, false meaning
// stop. The buffer must hold its rows without gaps, since the stride is the width.
bool delivered(Decoding& decoding, int rows, std::size_t width) {
    const PixelView view{decoding.pixels->data(), static_cast<int>(width), rows,
                         static_cast<std::ptrdiff_t>(width)};
    const int first = decoding.nextRow;
    decoding.nextRow += rows;
    return decoding.reading->band(first, view);
}

bool cancelled(Decoding& decoding) {
    if (decoding.reading->cancel != nullptr && decoding.reading->cancel->load()) {
        decoding.outcome.cancelled = true;
        return true;
    }
    return false;
}

bool decode(Decoding& decoding, std::FILE* file, std::int64_t limitBytes) {
    png_structp png = decoding.png;
    png_infop info = decoding.info;
    // Must be set before the first library call that can fail, and holds for as long as decode
    // runs. An error before the size is noted means Damaged, such as a wrong signature; after that
    // the stream counts as ending early.
    if (setjmp(png_jmpbuf(png)) != 0) {
        if (decoding.tooLarge) {
            decoding.outcome.problem = PictureProblem::TooLarge;
        } else if (decoding.nextRow > 0 || decoding.outcome.claimed.isValid()) {
            decoding.outcome.endsEarly = true; // what was read stands
        } else {
            decoding.outcome.problem = PictureProblem::Damaged;
        }
        return false;
    }
    png_init_io(png, file);
    png_set_user_limits(png, LargestStoredSide, LargestStoredSide);
    png_set_chunk_malloc_max(png, LargestChunk);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    // Noted before the size is judged, so that a refusal can name it. The casts to int hold
    // because the limits set above end at 31 bits.
    decoding.outcome.claimed = QSize(static_cast<int>(width), static_cast<int>(height));
    if (width > LargestSide || height > LargestSide) {
        decoding.outcome.problem = PictureProblem::TooLarge;
        return false;
    }

    BandHeader& header = decoding.header;
    header.stored = decoding.outcome.claimed;
    // A palette or plain colour picture can have transparency through a tRNS chunk, which the
    // expansion turns into alpha.
    header.hasAlpha =
        (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A palette counts as colour in PNG's colour type, so gray stays false even if its entries are
    // all grey.
    header.gray = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) != 0) {
        // Copies the profile, because the library's own bytes go when the structures are
        // destroyed.
        header.iccProfile = QByteArray(reinterpret_cast<const char*>(profile),
                                       static_cast<qsizetype>(profileLength));
    }
    const bool whole = interlace != PNG_INTERLACE_NONE;
    // Multiplies in 64 bits, since 65535 x 65535 x 4 is 17,179,344,900. The check comes before the
    // header sink is called, so a picture refused here never reaches the sinks.
    if (whole && std::int64_t{width} * height * BytesPerPixel > limitBytes) {
        decoding.outcome.problem = PictureProblem::TooLarge;
        return false;
    }
    if (decoding.reading->header(header) == 0) {
        return false;
    }
    setTransforms(decoding);
    // Has to come before png_read_update_info. It gives 7 passes for an interlaced picture and 1
    // otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const std::size_t rowPixels = width;
    if (whole) {
        decoding.pixels->resize(rowPixels * height);
        // Each pass fills in some of the pixels and leaves the others as earlier passes set them,
        // so the same rows must be kept until the last pass.
        for (int pass = 0; pass < passes; ++pass) {
            if (cancelled(decoding)) {
                return false;
            }
            for (png_uint_32 row = 0; row < height; ++row) {
                png_read_row(png,
                             reinterpret_cast<png_bytep>(decoding.pixels->data() + row * rowPixels),
                             nullptr);
            }
        }
        delivered(decoding, static_cast<int>(height), rowPixels);
        return true;
    }
    // At the greatest width this is 65535 x 16 x 4 = 4,194,240 bytes, whatever the height, and
    // limitBytes is not consulted.
    decoding.pixels->resize(rowPixels * BandRows);
    for (png_uint_32 top = 0; top < height; top += BandRows) {
        if (cancelled(decoding)) {
            return false;
        }
        // The last band may be shorter: a height of 40 gives bands of 16, 16 and 8 rows.
        const int rows = static_cast<int>(std::min<png_uint_32>(BandRows, height - top));
        for (int row = 0; row < rows; ++row) {
            png_read_row(png,
                         reinterpret_cast<png_bytep>(decoding.pixels->data() +
                                                     static_cast<std::size_t>(row) * rowPixels),
                         nullptr);
        }
        if (!delivered(decoding, rows, rowPixels)) {
            // A sink that wants no more rows is no failure, so the outcome keeps its problem at
            // None.
            return true;
        }
    }
    return true;
}

} // namespace

BandOutcome ReadPngBands(std::FILE* file, const BandReading& reading, std::int64_t limitBytes) {
    // Kept here and not in decode, so that the jump back into decode does not pass over its
    // destructor.
    std::vector<PackedColor> pixels;
    Decoding decoding;
    decoding.pixels = &pixels;
    decoding.reading = &reading;
    decoding.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoding, onError, onWarning);
    if (decoding.png == nullptr) {
        decoding.outcome.problem = PictureProblem::TooLarge;
        return decoding.outcome;
    }
    decoding.info = png_create_info_struct(decoding.png);
    if (decoding.info != nullptr) {
        decode(decoding, file, limitBytes);
    } else {
        decoding.outcome.problem = PictureProblem::TooLarge;
    }
    // Reached after success, a stop and an error alike, since decode returns normally even after a
    // jump; it also accepts an info that could not be made.
    png_destroy_read_struct(&decoding.png, &decoding.info, nullptr);
    return decoding.outcome;
}

} // namespace tessarine::picture::detail
