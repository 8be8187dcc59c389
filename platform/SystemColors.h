#pragma once

#include <cstdint>

namespace tessarine::platform {

// A control colour with the top bit set names a system colour by the index in its low
// byte; any other value is an RGBValue.
inline constexpr std::uint32_t SystemColorFlag = 0x80000000u;
inline constexpr std::uint32_t SystemWindowBackground = 0x80000005u; // index 5
inline constexpr std::uint32_t SystemWindowText = 0x80000008u;       // index 8

constexpr bool IsSystemColor(std::uint32_t colour) {
    return (colour & SystemColorFlag) != 0;
}
constexpr int SystemColorIndex(std::uint32_t colour) {
    return static_cast<int>(colour & 0xFFu);
}

} // namespace tessarine::platform
