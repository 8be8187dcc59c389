/*
 * Turns a packed colour into a luminance and two luminances into a contrast ratio, then picks an
 * ink by comparing two such ratios.
 */
#include "chart/Legibility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessarine::chart {
namespace {

// sRGB channel 0..255 to linear light 0..1.
double linearChannel(std::uint32_t channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(RGBValue color) {
    const auto packed = static_cast<std::uint32_t>(color);
    // Red sits in the lowest byte, so 0x0000FF is pure red and yields 0.2126; bits above the third
    // byte are masked away.
    return 0.2126 * linearChannel(packed & 0xFFu) + 0.7152 * linearChannel((packed >> 8) & 0xFFu) +
           0.0722 * linearChannel((packed >> 16) & 0xFFu);
}

double ContrastRatio(RGBValue first, RGBValue second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Ink LegibleInk(RGBValue background) {
    // An exact tie goes to black.
    return ContrastRatio(background, BlackInk) >= ContrastRatio(background, WhiteInk) ? Ink::Black
                                                                                      : Ink::White;
}

} // namespace tessarine::chart
