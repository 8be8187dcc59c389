#pragma once

#include <cmath>
#include <span>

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

// A colour in CIELAB with the one term of CIEDE2000 that depends on it alone, its chroma,
// worked out once for every difference it takes part in.
struct LabWithChroma {
    Lab lab;
    double chroma = 0;
};
LabWithChroma WithChroma(const Lab& colour);

// The same difference, bit for bit, from colours that carry their chroma.
double Ciede2000(const LabWithChroma& first, const LabWithChroma& second);

// The differences of many pairs, first[i] with second[i], into differences[i]: bit for bit
// what Ciede2000 gives for each pair, in a fraction of the time. The three spans are equally
// long.
void Ciede2000Each(std::span<const LabWithChroma> first, std::span<const LabWithChroma> second,
                   std::span<double> differences);

// Terms of CIEDE2000 that its lower bound shares, inline so that a search over a palette's
// colours can compute the bounds of all of them in one vectorised loop.
namespace ciede2000_terms {
inline constexpr double Pow25To7 = 6103515625.0;     // 25^7
inline constexpr double Sin60 = 0.86602540378443865; // sqrt(3) / 2
// Half of |RT| at most (rounded up) for a mean hue within 0..180 degrees.
inline constexpr double LargestRotationAwayFromBlue = 1e-6;
inline double SeventhPower(double value) {
    const double square = value * value;
    return square * square * square * value;
}
// SL, the weight of the lightness difference at the pair's mean lightness.
inline double LightnessWeight(double meanLightness) {
    const double offset = (meanLightness - 50.0) * (meanLightness - 50.0);
    return 1.0 + 0.015 * offset / std::sqrt(20.0 + offset);
}
} // namespace ciede2000_terms

// A lower bound of Ciede2000 that costs a fraction of it, for searches that pass over a
// colour whose bound already exceeds the best difference found. It is never above
// Ciede2000.
double Ciede2000LowerBound(const Lab& first, const Lab& second);

// Its square, from the two colours and their chromas. With x = dC'/SC and y = dH'/SH,
// Ciede2000 is the root of (dL'/SL)^2 + x^2 + y^2 + RT x y, and:
// - |RT| = RC |sin(2 dtheta)| with dtheta at most 30 degrees, so |RT| <= RC sin 60, and as
//   |x y| <= (x^2 + y^2) / 2, the last three terms are at least (1 - RC sin 60 / 2)(x^2 + y^2);
// - RC grows with the mean C', and C' <= (1 + G) C (a' = (1 + G) a), so RC at 1 + G times
//   the mean plain chroma bounds it;
// - SH <= SC (the hue weight T stays below 3), so x^2 + y^2 >= (dC'^2 + dH'^2) / SC^2, and
//   SC <= 1 + 0.045 (1 + G) mean chroma;
// - dC'^2 + dH'^2 is the squared distance in the a'b' plane, (1 + G)^2 da^2 + db^2;
// - where neither colour has a negative b, both hues lie in 0..180 degrees and so does their
//   mean (a' keeps the sign of a), at least 95 degrees from the 275 where the rotation
//   centres: dtheta is below 30 exp(-(95/25)^2) = 1.6e-5 degrees and |RT| below 1.2e-6.
inline double Ciede2000LowerBoundSquared(const Lab& first, double firstChroma, const Lab& second,
                                         double secondChroma) {
    using namespace ciede2000_terms;
    const double lightness = (second.L - first.L) / LightnessWeight(0.5 * (first.L + second.L));
    const double meanChroma = 0.5 * (firstChroma + secondChroma);
    const double meanChroma7 = SeventhPower(meanChroma);
    const double stretch = 1.5 - 0.5 * std::sqrt(meanChroma7 / (meanChroma7 + Pow25To7));
    const double largestMeanC7 = SeventhPower(stretch * meanChroma);
    const double largestRc = 2.0 * std::sqrt(largestMeanC7 / (largestMeanC7 + Pow25To7));
    // 1 where both b are positive or +0, else 0, by arithmetic instead of a branch so that a
    // loop over colours vectorises (a b of -0 counts as negative, which only loosens the bound).
    const double yellowSide =
        std::copysign(0.5, first.b) + std::copysign(0.5, second.b) > 0.5 ? 1.0 : 0.0;
    const double rotationShare = 1.0 - (yellowSide * LargestRotationAwayFromBlue +
                                        (1.0 - yellowSide) * 0.5 * largestRc * Sin60);
    const double largestSc = 1.0 + 0.045 * stretch * meanChroma;
    const double da = stretch * (second.a - first.a);
    const double db = second.b - first.b;
    const double plane = (da * da + db * db) / (largestSc * largestSc);
    return lightness * lightness + rotationShare * plane;
}

// The Euclidean distance in OKLab.
double OkLabDistance(const OkLab& first, const OkLab& second);

} // namespace tessarine::palette
