#pragma once

#include <cmath>

namespace tessarine::platform {

// sRGB's transfer curve between an encoded channel and linear light, both 0..1: a straight
// segment near black, then a power of 2.4. The two pieces meet at these points.
inline constexpr double SrgbEncodedToe = 0.04045;
inline constexpr double SrgbLinearToe = 0.0031308;
inline constexpr double SrgbToeSlope = 12.92;
inline constexpr double SrgbCurveOffset = 0.055;
inline constexpr double SrgbCurveExponent = 2.4;

inline double LinearFromEncoded(double encoded) {
    return encoded <= SrgbEncodedToe
               ? encoded / SrgbToeSlope
               : std::pow((encoded + SrgbCurveOffset) / (1.0 + SrgbCurveOffset), SrgbCurveExponent);
}

inline double EncodedFromLinear(double linear) {
    return linear <= SrgbLinearToe
               ? linear * SrgbToeSlope
               : (1.0 + SrgbCurveOffset) * std::pow(linear, 1.0 / SrgbCurveExponent) -
                     SrgbCurveOffset;
}

} // namespace tessarine::platform
