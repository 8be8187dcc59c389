#pragma once

#include <cstdint>
#include <span>

#include <QString>

#include "platform/Expected.h"

class QIODevice;
class QImage;

namespace tessarine::chart {

// Writes an RGB32 image (any other format is converted) as an 8-bit RGB PNG that records
// its resolution, with settings chosen for charts: every row filtered against the row above
// (a chart repeats its rows cell after cell) and zlib's fastest level. The rows are cut into
// bands that are compressed on up to `threads` threads (0: PageThreads' choice) and joined
// into one compressed stream; the file is the same whatever the number of threads. A
// 300 dpi page takes about 60 ms on one core, and a tenth of that on a dozen.
// Fails with the reason when the device refuses the data or memory runs out.
platform::Expected<void, QString> WritePng(QIODevice& output, const QImage& image, int threads = 0);

// The Adler-32 sum of `bytes` continued from `adler` (1 for none yet), as zlib's adler32
// gives it, several times as fast: the sum the PNG stream ends with covers every filtered
// byte of the page.
std::uint32_t Adler32(std::uint32_t adler, std::span<const unsigned char> bytes);

} // namespace tessarine::chart
