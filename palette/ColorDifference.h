#pragma once

#include "platform/ColorValue.h"

namespace tessarine::palette {

// Colour spaces in which a difference means roughly what the eye sees, and the differences
// measured in them. Every conversion starts from an RGBValue, read as sRGB under daylight
// (D65). A value outside the colour cube is first brought into it: red and green are its
// low bytes, blue is clamped to 0..255.

// CIELAB: L 0..100 for black to white, a from green to red, b from blue to yellow. The
// white point is the white of sRGB itself, so every grey has a = b = 0.
struct Lab {
    double L = 0;
    double a = 0;
    double b = 0;
};

// OKLab: L 0..1, with a and b on the same scale; Euclidean distances in it follow
// perceived differences much better than in sRGB.
struct OkLab {
    double L = 0;
    double a = 0;
    double b = 0;
};

// Light in linear sRGB, 0..1 per channel.
struct LinearRgb {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// The 8-bit sRGB channel 0..255 as linear light 0..1 (from a table of 256 values).
double LinearFromChannel(int channel);
LinearRgb ToLinear(RGBValue colour);

Lab LabFromXyz(double x, double y, double z);
Lab ToLab(RGBValue colour);
OkLab OkLabFromXyz(double x, double y, double z);
OkLab ToOkLab(RGBValue colour);

// The chroma of a CIELAB colour: its distance from the grey axis, sqrt(a^2 + b^2).
double Chroma(const Lab& colour);

// CIEDE2000 with the weights kL = kC = kH = 1. 1 is about the smallest difference a person
// notices side by side; a pair of unrelated colours lies at 30 to 100.
double Ciede2000(const Lab& first, const Lab& second);

// |L2 - L1| / SL, where SL is the lightness weight of Ciede2000 for the pair. Ciede2000 is never
// below it (the rotation term can take away at most part of the chroma and hue terms), so a
// search can pass over a colour whose bound already exceeds the best difference found.
double Ciede2000LightnessBound(const Lab& first, const Lab& second);

// The Euclidean distance in OKLab.
double OkLabDistance(const OkLab& first, const OkLab& second);

} // namespace tessarine::palette
