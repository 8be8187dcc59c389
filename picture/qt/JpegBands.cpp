#include "picture/qt/JpegBands.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The JPEG library's header needs the standard types first.
#include <jpeglib.h>

#include <jerror.h>

#include <QLoggingCategory>

namespace tessarine::picture::detail {

namespace {

Q_LOGGING_CATEGORY(jpegNotes, "tessarine.picture.jpeg")

constexpr std::uint16_t OrientationTag = 0x0112;
constexpr int ExifMarker = JPEG_APP0 + 1;
constexpr int LongestMarker = 0xFFFF;
constexpr int BytesPerBlock = DCTSIZE2 * static_cast<int>(sizeof(JCOEF));
constexpr int ChannelMax = 255;

// The library's error handler: errors jump back to the decoding, warnings are noted.
struct ErrorHandler {
    jpeg_error_mgr library{};
    std::jmp_buf back{};
    bool endedEarly = false;
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
    std::longjmp(handler->back, 1);
}

void onMessage(j_common_ptr info, int level) {
    auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
    if (level < 0 && handler->library.num_warnings++ == 0) {
        // The first warning of a stream goes out as a note, as Qt's own reader gives it;
        // the later ones, and the library's traces, go nowhere.
        char text[JMSG_LENGTH_MAX];
        handler->library.format_message(info, text);
        qCWarning(jpegNotes, "%s", text);
    }
    // The data of the picture ends: at the end of the file, or at a marker where the
    // picture's data should go on. Either way the library gives no more than grey (or
    // the last colour again) from there on.
    const int code = handler->library.msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        handler->endedEarly = true;
    }
}

void quietErrors(jpeg_decompress_struct& info, ErrorHandler& handler) {
    info.err = jpeg_std_error(&handler.library);
    handler.library.error_exit = onError;
    handler.library.emit_message = onMessage;
}

std::uint32_t readNumber(const std::uint8_t* bytes, int length, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        const int at = bigEndian ? i : length - 1 - i;
        value = (value << 8) | bytes[at];
    }
    return value;
}

QImageIOHandler::Transformations turnOfOrientation(int orientation) {
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

// The coefficient buffer the library keeps for a multi-scan stream: every block of every
// component, rounded up to whole groups of its sampling, as the library allocates it.
std::int64_t coefficientBytes(const jpeg_decompress_struct& info) {
    std::int64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const std::int64_t across =
            (std::int64_t{component.width_in_blocks} + component.h_samp_factor - 1) /
            component.h_samp_factor * component.h_samp_factor;
        const std::int64_t down =
            (std::int64_t{component.height_in_blocks} + component.v_samp_factor - 1) /
            component.v_samp_factor * component.v_samp_factor;
        bytes += across * down * BytesPerBlock;
    }
    return bytes;
}

bool needsWholeBuffer(const jpeg_decompress_struct& info) {
    return info.progressive_mode || info.comps_in_scan < info.num_components;
}

// The stream's bytes from the file, a buffer at a time, where the loading can be stopped:
// the library may pass over any number of bytes between markers while it looks for the
// next one.
constexpr std::size_t SourceBufferBytes = 64 * 1024;
constexpr JOCTET FakeEndOfImage[] = {0xFF, JPEG_EOI};

struct FileSource {
    jpeg_source_mgr library{};
    std::FILE* file = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool cancelled = false;
    JOCTET buffer[SourceBufferBytes];
};

void startSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    if (source->cancel != nullptr && source->cancel->load()) {
        source->cancelled = true;
        ERREXIT(info, JERR_FILE_READ);
    }
    const std::size_t got = std::fread(source->buffer, 1, SourceBufferBytes, source->file);
    if (got == 0) {
        // The end: the library is given an end-of-image marker and warns of it.
        WARNMS(info, JWRN_JPEG_EOF);
        source->library.next_input_byte = FakeEndOfImage;
        source->library.bytes_in_buffer = sizeof(FakeEndOfImage);
        return TRUE;
    }
    source->library.next_input_byte = source->buffer;
    source->library.bytes_in_buffer = got;
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    while (count > static_cast<long>(source->library.bytes_in_buffer)) {
        count -= static_cast<long>(source->library.bytes_in_buffer);
        fillSource(info);
    }
    if (count > 0) {
        source->library.next_input_byte += count;
        source->library.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void endSource(j_decompress_ptr) {}

void useFile(jpeg_decompress_struct& info, FileSource& source, std::FILE* file,
             const std::atomic<bool>* cancel) {
    source.file = file;
    source.cancel = cancel;
    source.library.init_source = startSource;
    source.library.fill_input_buffer = fillSource;
    source.library.skip_input_data = skipSource;
    source.library.resync_to_restart = jpeg_resync_to_restart;
    source.library.term_source = endSource;
    info.src = &source.library;
}

// The decoding itself, apart from any object with a destructor, since an error jumps
// straight back into it.
struct Decoding {
    jpeg_decompress_struct info{};
    ErrorHandler handler;
    FileSource* source = nullptr;
    std::vector<std::uint8_t>* samples = nullptr;
    std::vector<PackedColor>* pixels = nullptr;
    const BandReading* reading = nullptr;
    BandHeader header;
    BandOutcome outcome;
    int nextRow = 0;
};

void toPixels(const Decoding& decoding, int rows) {
    const jpeg_decompress_struct& info = decoding.info;
    const auto width = static_cast<std::size_t>(info.output_width);
    if (info.out_color_space != JCS_CMYK) {
        return; // decoded straight into the pixels
    }
    // Four inverted channels, as the programs that write CMYK JPEGs store them.
    for (std::size_t i = 0; i < width * static_cast<std::size_t>(rows); ++i) {
        const std::uint8_t* cmyk = decoding.samples->data() + i * 4;
        const int k = cmyk[3];
        (*decoding.pixels)[i] =
            PackColor(cmyk[0] * k / ChannelMax, cmyk[1] * k / ChannelMax, cmyk[2] * k / ChannelMax);
    }
}

bool decode(Decoding& decoding, std::FILE* file, std::int64_t limitBytes) {
    jpeg_decompress_struct& info = decoding.info;
    if (setjmp(decoding.handler.back) != 0) {
        const int code = decoding.handler.library.msg_code;
        if (decoding.source->cancelled) {
            decoding.outcome.cancelled = true;
        } else if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) {
            decoding.outcome.problem = PictureProblem::TooLarge;
        } else if (decoding.nextRow > 0) {
            decoding.outcome.endsEarly = true; // what was read stands
        } else {
            decoding.outcome.problem = PictureProblem::Damaged;
        }
        return false;
    }
    jpeg_create_decompress(&info);
    // The library's own cap on what it may allocate; with no backing store a buffer beyond
    // it is an error, never an allocation.
    info.mem->max_memory_to_use = static_cast<long>(limitBytes);
    useFile(info, *decoding.source, file, decoding.reading->cancel);
    jpeg_save_markers(&info, ExifMarker, LongestMarker);
    jpeg_save_markers(&info, JPEG_APP0 + 2, LongestMarker); // the colour profile
    jpeg_read_header(&info, TRUE);
    decoding.outcome.claimed =
        QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));

    BandHeader& header = decoding.header;
    header.stored = decoding.outcome.claimed;
    header.gray = info.jpeg_color_space == JCS_GRAYSCALE;
    header.reducible = true;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr;
         marker = marker->next) {
        if (marker->marker == ExifMarker && marker->data_length > 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            header.turn = ExifTurn(marker->data + 6, marker->data_length - 6);
            break;
        }
    }
    JOCTET* profile = nullptr;
    unsigned int profileLength = 0;
    if (jpeg_read_icc_profile(&info, &profile, &profileLength)) {
        header.iccProfile = QByteArray(reinterpret_cast<const char*>(profile),
                                       static_cast<qsizetype>(profileLength));
        std::free(profile);
    }
    if (needsWholeBuffer(info) && coefficientBytes(info) > limitBytes) {
        decoding.outcome.problem = PictureProblem::TooLarge;
        return false;
    }
    const int reduction = decoding.reading->header(header);
    if (reduction == 0) {
        return false;
    }
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(reduction);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);

    const auto width = static_cast<std::size_t>(info.output_width);
    decoding.pixels->resize(width * BandRows);
    if (cmyk) {
        decoding.samples->resize(width * 4 * BandRows);
    }
    while (info.output_scanline < info.output_height) {
        if (decoding.reading->cancel != nullptr && decoding.reading->cancel->load()) {
            decoding.outcome.cancelled = true;
            return false;
        }
        JSAMPROW rows[BandRows];
        auto* base = cmyk ? decoding.samples->data()
                          : reinterpret_cast<std::uint8_t*>(decoding.pixels->data());
        const std::size_t rowBytes = width * 4;
        const int wanted = static_cast<int>(
            std::min<JDIMENSION>(BandRows, info.output_height - info.output_scanline));
        for (int row = 0; row < wanted; ++row) {
            rows[row] = base + static_cast<std::size_t>(row) * rowBytes;
        }
        int got = 0;
        while (got < wanted) {
            got += static_cast<int>(
                jpeg_read_scanlines(&info, rows + got, static_cast<JDIMENSION>(wanted - got)));
        }
        toPixels(decoding, got);
        const PixelView view{decoding.pixels->data(), static_cast<int>(width), got,
                             static_cast<std::ptrdiff_t>(width)};
        const int first = decoding.nextRow;
        decoding.nextRow += got;
        if (!decoding.reading->band(first, view)) {
            return true; // the rest is not needed
        }
        if (decoding.handler.endedEarly && !jpeg_has_multiple_scans(&info)) {
            // The data has run out: every row from here on is grey, and the caller makes
            // them without decoding them one by one.
            return true;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

BandOutcome ReadJpegBands(std::FILE* file, const BandReading& reading, std::int64_t limitBytes) {
    std::vector<std::uint8_t> samples;
    std::vector<PackedColor> pixels;
    const auto source = std::make_unique<FileSource>();
    Decoding decoding;
    decoding.source = source.get();
    quietErrors(decoding.info, decoding.handler);
    decoding.samples = &samples;
    decoding.pixels = &pixels;
    decoding.reading = &reading;
    decode(decoding, file, limitBytes);
    jpeg_destroy_decompress(&decoding.info);
    decoding.outcome.endsEarly = decoding.outcome.endsEarly || decoding.handler.endedEarly;
    return decoding.outcome;
}

QImageIOHandler::Transformations ExifTurn(const std::uint8_t* bytes, std::size_t size) {
    // A TIFF header ("II" or "MM", 42, where the first directory starts), then that
    // directory: a count and twelve-byte entries of tag, type, count and value.
    if (size < 8 || (bytes[0] != bytes[1]) || (bytes[0] != 'I' && bytes[0] != 'M')) {
        return QImageIOHandler::TransformationNone;
    }
    const bool bigEndian = bytes[0] == 'M';
    const std::uint32_t directory = readNumber(bytes + 4, 4, bigEndian);
    if (directory > size - 2) {
        return QImageIOHandler::TransformationNone;
    }
    const std::uint32_t entries = readNumber(bytes + directory, 2, bigEndian);
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        const std::size_t at = directory + 2 + std::size_t{entry} * 12;
        if (at + 12 > size) {
            break;
        }
        if (readNumber(bytes + at, 2, bigEndian) == OrientationTag) {
            return turnOfOrientation(static_cast<int>(readNumber(bytes + at + 8, 2, bigEndian)));
        }
    }
    return QImageIOHandler::TransformationNone;
}

} // namespace tessarine::picture::detail
