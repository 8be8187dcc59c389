#pragma once

#include <cstdint>

namespace tessarine::platform {

// A colour packed as red + 256 * green + 65536 * blue, each channel 0..255. It is the
// layout in which drawing surfaces read and write pixels and controls take colours.
// A failed pixel read gives -1, which is why the type is signed.
using RGBValue = std::int32_t;

inline constexpr RGBValue FailedPixelRead = -1;

} // namespace tessarine::platform

namespace tessarine {
// Every layer speaks of colours in this layout by these names.
using platform::FailedPixelRead;
using platform::RGBValue;
} // namespace tessarine
