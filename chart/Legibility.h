#pragma once

#include "platform/ColorValue.h"

namespace tessarine::chart {

// Numbers and symbols on a cell are black or white, whichever stands out more.
enum class Ink { Black, White };

inline constexpr RGBValue BlackInk = 0x000000;
inline constexpr RGBValue WhiteInk = 0xFFFFFF;

// The WCAG relative luminance of an sRGB colour, 0 (black) .. 1 (white): each channel is
// linearised and weighted 0.2126 red, 0.7152 green, 0.0722 blue.
double RelativeLuminance(RGBValue color);

// The WCAG contrast ratio of two colours, 1 .. 21: (lighter + 0.05) / (darker + 0.05).
double ContrastRatio(RGBValue first, RGBValue second);

// Black or white, whichever has the higher contrast against `background`. The lower of the
// two is never above 4.58:1 and the higher never below it, so every colour gets at least
// that.
Ink LegibleInk(RGBValue background);

inline RGBValue InkColor(Ink ink) {
    return ink == Ink::Black ? BlackInk : WhiteInk;
}

} // namespace tessarine::chart
