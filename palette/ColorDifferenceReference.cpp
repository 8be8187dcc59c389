#include "palette/ColorDifferenceReference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessarine::palette {

namespace {

constexpr double DegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double RadiansPerDegree = std::numbers::pi / 180.0;

using ciede2000_terms::LightnessWeight;
using ciede2000_terms::Pow25To7;
using ciede2000_terms::SeventhPower;

// The three weighted differences, RC, and the direction of the mean hue (see Ciede2000 in
// ColorDifference.cpp for how the hues are handled as directions in the a'b' plane).
struct Ciede2000Parts {
    double lightness = 0;
    double chroma = 0;
    double hue = 0;
    double rc = 0;
    double meanX = 0;
    double meanY = 0;
};

Ciede2000Parts ciede2000Parts(const LabWithChroma& firstColour, const LabWithChroma& secondColour) {
    const Lab& first = firstColour.lab;
    const Lab& second = secondColour.lab;
    const double chroma1 = firstColour.chroma;
    const double chroma2 = secondColour.chroma;
    const double meanChroma7 = SeventhPower(0.5 * (chroma1 + chroma2));
    const double g = 0.5 * (1.0 - std::sqrt(meanChroma7 / (meanChroma7 + Pow25To7)));
    const double a1 = (1.0 + g) * first.a;
    const double a2 = (1.0 + g) * second.a;
    const double b1 = first.b;
    const double b2 = second.b;
    const double c1 = std::sqrt(a1 * a1 + b1 * b1);
    const double c2 = std::sqrt(a2 * a2 + b2 * b2);

    const double deltaL = second.L - first.L;
    const double deltaC = c2 - c1;
    const double product = c1 * c2;
    const double dot = a1 * a2 + b1 * b2;
    const double cross = a1 * b2 - b1 * a2;
    // (C1'C2')^2 - dot^2 = cross^2, so for hues less than 90 degrees apart the square is
    // taken as 2 cross^2 / (C1'C2' + dot), which does not lose the small differences to
    // cancellation.
    const double hueSquare =
        dot > 0 ? 2.0 * cross * cross / (product + dot) : 2.0 * (product - dot);
    // The smaller of two exactly opposite hue angles: the one in the upper half plane, or on
    // the positive a' axis.
    const bool firstIsSmaller = (b1 > 0) | ((b1 == 0) & (a1 > 0));
    const bool exactlyOpposite = (cross == 0) & (product > 0) & (dot < 0);
    const bool turnsPositive = exactlyOpposite ? firstIsSmaller : cross > 0;
    const double deltaH = (turnsPositive ? 1.0 : -1.0) * std::sqrt(std::max(0.0, hueSquare));

    // The sum of the unit hue vectors, scaled by C1'C2' > 0, which keeps its direction. Where
    // a colour has no chroma, the other's hue (or 0 degrees when neither has any); where the
    // two hues cancel, a quarter turn onward from the smaller angle.
    const double weightedX = a1 * c2 + a2 * c1;
    const double weightedY = b1 * c2 + b2 * c1;
    const bool noProduct = product == 0;
    const bool anyChroma = c1 + c2 > 0;
    const bool cancelled = (weightedX == 0) & (weightedY == 0);
    const double turnedX = firstIsSmaller ? -b1 : -b2;
    const double turnedY = firstIsSmaller ? a1 : a2;
    const double meanX =
        noProduct ? (anyChroma ? a1 + a2 : 1.0) : (cancelled ? turnedX : weightedX);
    const double meanY =
        noProduct ? (anyChroma ? b1 + b2 : 0.0) : (cancelled ? turnedY : weightedY);
    const double inverseLength = 1.0 / std::sqrt(meanX * meanX + meanY * meanY);
    const double cos1 = meanX * inverseLength;
    const double sin1 = meanY * inverseLength;
    const double cos2 = cos1 * cos1 - sin1 * sin1;
    const double sin2 = 2.0 * sin1 * cos1;
    const double cos3 = cos2 * cos1 - sin2 * sin1;
    const double sin3 = sin2 * cos1 + cos2 * sin1;
    const double cos4 = cos2 * cos2 - sin2 * sin2;
    const double sin4 = 2.0 * sin2 * cos2;
    // cos(x - p) = cos x cos p + sin x sin p, for the phases 30, -6 and 63 degrees.
    const auto shifted = [](double cosine, double sine, double phaseDegrees) {
        return cosine * std::cos(phaseDegrees * RadiansPerDegree) +
               sine * std::sin(phaseDegrees * RadiansPerDegree);
    };
    const double t = 1.0 - 0.17 * shifted(cos1, sin1, 30.0) + 0.24 * cos2 +
                     0.32 * shifted(cos3, sin3, -6.0) - 0.20 * shifted(cos4, sin4, 63.0);

    const double meanC = 0.5 * (c1 + c2);
    const double meanC7 = SeventhPower(meanC);
    const double rc = 2.0 * std::sqrt(meanC7 / (meanC7 + Pow25To7));

    const double sl = LightnessWeight(0.5 * (first.L + second.L));
    const double sc = 1.0 + 0.045 * meanC;
    const double sh = 1.0 + 0.015 * meanC * t;
    return Ciede2000Parts{deltaL / sl, deltaC / sc, deltaH / sh, rc, meanX, meanY};
}

// The rotation term's factor before RC: -sin(2 dtheta), dtheta from the mean hue.
double rotationFactor(double meanX, double meanY) {
    double meanHue = std::atan2(meanY, meanX) * DegreesPerRadian;
    if (meanHue < 0) {
        meanHue += 360.0;
    }
    const double hueOffset = (meanHue - 275.0) / 25.0;
    const double rotation = 30.0 * std::exp(-hueOffset * hueOffset);
    return -std::sin(2.0 * rotation * RadiansPerDegree);
}

double ciede2000Of(const Ciede2000Parts& parts, double rotation) {
    const double rt = rotation * parts.rc;
    const double sum = parts.lightness * parts.lightness + parts.chroma * parts.chroma +
                       parts.hue * parts.hue + rt * parts.chroma * parts.hue;
    return std::sqrt(std::max(0.0, sum));
}

} // namespace

double Ciede2000Reference(const Lab& first, const Lab& second) {
    const Ciede2000Parts parts = ciede2000Parts(WithChroma(first), WithChroma(second));
    return ciede2000Of(parts, rotationFactor(parts.meanX, parts.meanY));
}

} // namespace tessarine::palette
