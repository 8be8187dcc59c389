#pragma once

#include "picture/Resample.h"

namespace tessarine::picture {

// Brightness, contrast, saturation and gamma of a picture before it is mapped. Each works
// in linear light, on the channels decoded from sRGB, and the result is encoded again:
//   brightness b (stops):  x * 2^b, so +1 doubles the light, as an exposure would;
//   contrast c:            MiddleGrey * (x / MiddleGrey)^(2^c), darker below middle grey
//                          and lighter above it for c > 0, black and middle grey fixed;
//   saturation s:          Y + (x - Y) * (1 + s), Y the pixel's luminance, so -1 is grey;
//   gamma g:               x^(1 / g), lighter middle tones for g > 1, black and white fixed;
// in that order, each channel then clamped into 0..1. Alpha stays as it is. At their
// neutral values (0, 0, 0, 1) a picture stays exactly as it was, bit for bit.
struct Adjustments {
    double brightness = 0;
    double contrast = 0;
    double saturation = 0;
    double gamma = 1;

    [[nodiscard]] bool IsNeutral() const {
        return brightness == 0 && contrast == 0 && saturation == 0 && gamma == 1;
    }
    bool operator==(const Adjustments&) const = default;
};

// The ranges that the windows and the command line offer.
inline constexpr double LeastBrightness = -2, MostBrightness = 2;
inline constexpr double LeastContrast = -1, MostContrast = 1;
inline constexpr double LeastSaturation = -1, MostSaturation = 1;
inline constexpr double LeastGamma = 0.25, MostGamma = 4;

// Linear light of sRGB's middle grey (18% reflectance), which contrast turns around.
inline constexpr double MiddleGrey = 0.18;

// Adjusts count pixels in place.
void AdjustPixels(PackedColor* pixels, std::size_t count, const Adjustments& adjustments);

PackedColor AdjustColor(PackedColor color, const Adjustments& adjustments);

} // namespace tessarine::picture
