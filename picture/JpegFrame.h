#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tessarine::picture {

// What the header of a JPEG stream says about the memory its decoder needs, read from the
// markers up to the first scan; no picture data is decoded.
struct JpegFrame {
    int width = 0;
    int height = 0;
    int components = 0;
    // Progressive files, and files whose first scan does not hold every component, are
    // decoded through a buffer of every coefficient of the whole picture, whatever size
    // the picture is decoded at; the others need only a band of rows.
    bool wholePictureBuffer = false;
    // The size of that buffer when it is needed: 64 two-byte coefficients per 8 x 8 block
    // of every component, at the component's own sampling.
    std::int64_t coefficientBytes = 0;
};

// Reads the frame from the first bytes of a file. Returns nothing when the bytes are not
// a JPEG stream or end before its frame header. When they end before the first scan, the
// whole-picture buffer is assumed, so that a short read never hides a large need.
std::optional<JpegFrame> ReadJpegFrame(std::span<const std::uint8_t> bytes);

} // namespace tessarine::picture
