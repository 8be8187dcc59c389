#pragma once

// What the band decoders of picture/qt hand to the one who reads a picture band by band;
// not for callers outside picture/qt.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QImageIOHandler>
#include <QSize>

#include "picture/Resample.h"
#include "picture/qt/SourcePicture.h"
#include "platform/Expected.h"

namespace tessarine::picture::detail {

// The header of a picture, read before any pixel.
struct BandHeader {
    QSize stored;                          // the picture as the file stores it
    QImageIOHandler::Transformations turn; // how it is turned for viewing
    bool hasAlpha = false;                 // some pixels may be transparent
    bool gray = false;                     // the stored pixels are grey levels
    QByteArray iccProfile;                 // the embedded colour profile, if any
    bool reducible = false;                // the decoder can decode at 1/2, 1/4, 1/8
};

// Called once with the header, before any band. For a JPEG, returns by how much the
// decoder is to reduce the picture (1, 2, 4 or 8); other decoders ignore the answer.
// Returns 0 to stop at once.
using HeaderSink = std::function<int(const BandHeader& header)>;
// Called for every band of rows, top down, at the decoded size, as 0xAARRGGBB pixels (alpha
// 255 in pictures without transparency). The pixels may be changed in place. Returns false
// to stop: the rest is not needed.
using BandSink = std::function<bool(int firstRow, const PixelView& rows)>;
// Called, where given, in place of BandSink for count rows from firstRow whose every pixel
// is pixel (rows around a small GIF on a large screen, rows a file lacks), in the same
// order as the bands. Returns false to stop.
using UniformSink = std::function<bool(int firstRow, int count, PackedColor pixel)>;

struct BandReading {
    HeaderSink header;
    BandSink band;
    UniformSink uniform; // may be empty
    // Set from another thread to stop decoding between two bands.
    const std::atomic<bool>* cancel = nullptr;
};

// What a decoder notes of its stream while it reads it; ReadBands makes the result of it.
struct BandOutcome {
    PictureProblem problem = PictureProblem::None;
    QSize claimed;          // the stored size, when the header was read
    bool endsEarly = false; // the data ended before the last row; the rest is grey
    bool cancelled = false;
};

// The formats with a band decoder.
enum class BandFormat { Jpeg, Png, Bmp, Gif };

// The band format of a format as Qt's reader names it ("jpeg", "png", "bmp", "gif"), if any.
std::optional<BandFormat> BandFormatOf(const QByteArray& readerFormat);

// A stream read to its end, or as far as the sinks wanted it.
struct BandsRead {
    QSize stored;           // the picture as the file stores it
    bool endsEarly = false; // the data ended before the last row; the rest is grey
};

// Why a stream was not read: the problem, and the stored size when the header was read
// (none for a stopped loading).
struct BandFailure {
    PictureProblem problem = PictureProblem::Damaged;
    QSize claimed;
};

// Reads the stream in file with the band decoder of its format, within limitBytes.
platform::Expected<BandsRead, BandFailure>
ReadBands(BandFormat format, std::FILE* file, const BandReading& reading, std::int64_t limitBytes);

// The grey that the decoders give to the rows a short file lacks.
inline constexpr PackedColor MissingGrey = PackColor(128, 128, 128);

// Bands of this many rows keep a decoder's buffer small for any width.
inline constexpr int BandRows = 16;

} // namespace tessarine::picture::detail
