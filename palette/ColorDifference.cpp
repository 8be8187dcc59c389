#include "palette/ColorDifference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "palette/DeterministicMath.h"
#include "palette/VectorKernel.h"
#include "platform/SrgbCurve.h"

namespace tessarine::palette {

namespace {

constexpr int ChannelLevels = 256;
constexpr double ChannelTop = 255.0;

const std::array<double, ChannelLevels>& linearTable() {
    static const std::array<double, ChannelLevels> table = [] {
        std::array<double, ChannelLevels> values{};
        for (int level = 0; level < ChannelLevels; ++level) {
            values[static_cast<std::size_t>(level)] =
                platform::LinearFromEncoded(level / ChannelTop);
        }
        return values;
    }();
    return table;
}

// Linear sRGB to CIE XYZ under D65, from the primaries' chromaticities.
constexpr double RgbToXyz[3][3] = {
    {0.4124564, 0.3575761, 0.1804375},
    {0.2126729, 0.7151522, 0.0721750},
    {0.0193339, 0.1191920, 0.9503041},
};
// The white of sRGB, the rows' sums: the reference white of CIELAB here, so that equal
// channels give a = b = 0.
constexpr double WhiteX = RgbToXyz[0][0] + RgbToXyz[0][1] + RgbToXyz[0][2];
constexpr double WhiteY = RgbToXyz[1][0] + RgbToXyz[1][1] + RgbToXyz[1][2];
constexpr double WhiteZ = RgbToXyz[2][0] + RgbToXyz[2][1] + RgbToXyz[2][2];

// CIELAB's compression of relative light: a cube root, replaced below (6/29)^3 by the
// straight line that meets it with the same slope.
constexpr double LabEpsilon = 6.0 / 29.0;
double labCompress(double relative) {
    if (relative > LabEpsilon * LabEpsilon * LabEpsilon) {
        return std::cbrt(relative);
    }
    return relative / (3.0 * LabEpsilon * LabEpsilon) + 4.0 / 29.0;
}

// OKLab (Ottosson, 2020): XYZ to a cone-like response, a cube root, and a second matrix to
// lightness and two opponent axes. The first matrix is also given premultiplied by the
// sRGB-to-XYZ matrix, as it was published, for the conversion from linear sRGB.
constexpr double XyzToCone[3][3] = {
    {0.8189330101, 0.3618667424, -0.1288597137},
    {0.0329845436, 0.9293118715, 0.0361456387},
    {0.0482003018, 0.2643662691, 0.6338517070},
};
constexpr double RgbToCone[3][3] = {
    {0.4122214708, 0.5363325363, 0.0514459929},
    {0.2119034982, 0.6806995451, 0.1073969566},
    {0.0883024619, 0.2817188376, 0.6299787005},
};
constexpr double ConeToOkLab[3][3] = {
    {0.2104542553, 0.7936177850, -0.0040720468},
    {1.9779984951, -2.4285922050, 0.4505937099},
    {0.0259040371, 0.7827717662, -0.8086757660},
};

OkLab okLabFromCone(double l, double m, double s) {
    const double lRoot = std::cbrt(l);
    const double mRoot = std::cbrt(m);
    const double sRoot = std::cbrt(s);
    return OkLab{
        ConeToOkLab[0][0] * lRoot + ConeToOkLab[0][1] * mRoot + ConeToOkLab[0][2] * sRoot,
        ConeToOkLab[1][0] * lRoot + ConeToOkLab[1][1] * mRoot + ConeToOkLab[1][2] * sRoot,
        ConeToOkLab[2][0] * lRoot + ConeToOkLab[2][1] * mRoot + ConeToOkLab[2][2] * sRoot,
    };
}

// The weights of CIEDE2000.
constexpr double RadiansPerDegree = std::numbers::pi / 180.0;

// The cosine and sine of the hue weight's phases, of each phase in degrees times
// RadiansPerDegree, rounded to the nearest double: written out, so that no build computes
// them with the C library's cos and sin at run time.
struct Phase {
    double cosine;
    double sine;
};
constexpr Phase Phase30 = {0.8660254037844387, 0.49999999999999994};
constexpr Phase PhaseMinus6 = {0.9945218953682733, -0.10452846326765347};
constexpr Phase Phase63 = {0.4539904997395468, 0.8910065241883678};

using ciede2000_terms::LightnessWeight;
using ciede2000_terms::Pow25To7;
using ciede2000_terms::SeventhPower;

} // namespace

double LinearFromChannel(int channel) {
    return linearTable()[static_cast<std::size_t>(std::clamp(channel, 0, ChannelLevels - 1))];
}

LinearRgb ToLinear(RGBValue colour) {
    constexpr RGBValue LowByte = 0xFF;
    return LinearRgb{
        LinearFromChannel(colour & LowByte),
        LinearFromChannel((colour >> 8) & LowByte),
        LinearFromChannel(colour >> 16),
    };
}

Lab LabFromXyz(double x, double y, double z) {
    const double fx = labCompress(x / WhiteX);
    const double fy = labCompress(y / WhiteY);
    const double fz = labCompress(z / WhiteZ);
    return Lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Lab ToLab(RGBValue colour) {
    const LinearRgb light = ToLinear(colour);
    const auto row = [&light](int i) {
        return RgbToXyz[i][0] * light.red + RgbToXyz[i][1] * light.green +
               RgbToXyz[i][2] * light.blue;
    };
    return LabFromXyz(row(0), row(1), row(2));
}

OkLab OkLabFromXyz(double x, double y, double z) {
    const auto row = [x, y, z](int i) {
        return XyzToCone[i][0] * x + XyzToCone[i][1] * y + XyzToCone[i][2] * z;
    };
    return okLabFromCone(row(0), row(1), row(2));
}

OkLab ToOkLab(RGBValue colour) {
    const LinearRgb light = ToLinear(colour);
    const auto row = [&light](int i) {
        return RgbToCone[i][0] * light.red + RgbToCone[i][1] * light.green +
               RgbToCone[i][2] * light.blue;
    };
    return okLabFromCone(row(0), row(1), row(2));
}

double Chroma(const Lab& colour) {
    return std::sqrt(colour.a * colour.a + colour.b * colour.b);
}

double Ciede2000LowerBound(const Lab& first, const Lab& second) {
    return std::sqrt(Ciede2000LowerBoundSquared(first, Chroma(first), second, Chroma(second)));
}

// CIEDE2000 as Sharma, Wu and Dalal set it out ("The CIEDE2000 color-difference formula:
// implementation notes, supplementary test data, and mathematical observations", Color
// Research and Application 30, 2005), written with the hues as directions in the a'b' plane
// instead of as angles:
// - the hue difference dH' = 2 sqrt(C1' C2') sin(dh'/2) has the square 2 (C1' C2' - a1'a2' -
//   b1 b2), and its sign is that of the turn from the first hue to the second (the cross
//   product), which is the sign of dh' after it is brought into -180..180 degrees;
// - the mean hue, the midpoint of the shorter arc between the two hues, is the direction of
//   the sum of the two unit hue vectors; where one colour has no chroma the mean is the
//   other's hue, and where the two hues are exactly opposite it is the smaller angle plus 90
//   degrees, as the angle rules give;
// - the four cosines of the hue weight T come from the cosine and sine of the mean hue by
//   the multiple-angle formulas.
// Only the rotation term needs the mean hue as an angle, and its exponential and sine.
double Ciede2000(const Lab& first, const Lab& second) {
    return Ciede2000(WithChroma(first), WithChroma(second));
}

LabWithChroma WithChroma(const Lab& colour) {
    return LabWithChroma{colour, Chroma(colour)};
}

namespace {

// CIEDE2000 without its rotation term: the three weighted differences, RC, and the
// direction of the mean hue, none of which needs a transcendental function. The rotation
// term's angle, exponential and sine are the program's own (DeterministicMath.h), so one
// difference alone and a run of many in vector lanes go through the very same operations and
// give the same bits, on every processor.
struct Ciede2000Parts {
    double lightness = 0;
    double chroma = 0;
    double hue = 0;
    double rc = 0;
    double meanX = 0;
    double meanY = 0;
};

// The parts in three steps, which a run of many pairs takes in loops of its own: the a' axis
// stretched by G and the chromas C' on it; the chroma and hue differences and the mean hue;
// the lightness difference and RC.
struct StretchedPair {
    double a1 = 0;
    double a2 = 0;
    double c1 = 0;
    double c2 = 0;
};

[[gnu::always_inline]] inline StretchedPair stretchedPair(const LabWithChroma& firstColour,
                                                          const LabWithChroma& secondColour) {
    const double meanChroma7 = SeventhPower(0.5 * (firstColour.chroma + secondColour.chroma));
    const double g = 0.5 * (1.0 - std::sqrt(meanChroma7 / (meanChroma7 + Pow25To7)));
    const double a1 = (1.0 + g) * firstColour.lab.a;
    const double a2 = (1.0 + g) * secondColour.lab.a;
    const double b1 = firstColour.lab.b;
    const double b2 = secondColour.lab.b;
    return StretchedPair{a1, a2, std::sqrt(a1 * a1 + b1 * b1), std::sqrt(a2 * a2 + b2 * b2)};
}

struct ChromaAndHue {
    double chroma = 0;
    double hue = 0;
    double meanX = 0;
    double meanY = 0;
};

[[gnu::always_inline]] inline ChromaAndHue chromaAndHue(const StretchedPair& pair, double b1,
                                                        double b2) {
    const double a1 = pair.a1;
    const double a2 = pair.a2;
    const double c1 = pair.c1;
    const double c2 = pair.c2;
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
    // Every case below is a choice between values that are all computed, without a branch,
    // so that a loop over many pairs runs in vector instructions.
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
    const auto shifted = [](double cosine, double sine, const Phase& phase) {
        return cosine * phase.cosine + sine * phase.sine;
    };
    const double t = 1.0 - 0.17 * shifted(cos1, sin1, Phase30) + 0.24 * cos2 +
                     0.32 * shifted(cos3, sin3, PhaseMinus6) - 0.20 * shifted(cos4, sin4, Phase63);

    const double meanC = 0.5 * (c1 + c2);
    const double sc = 1.0 + 0.045 * meanC;
    const double sh = 1.0 + 0.015 * meanC * t;
    return ChromaAndHue{deltaC / sc, deltaH / sh, meanX, meanY};
}

struct LightnessAndRc {
    double lightness = 0;
    double rc = 0;
};

[[gnu::always_inline]] inline LightnessAndRc lightnessAndRc(double firstL, double secondL,
                                                            const StretchedPair& pair) {
    const double meanC = 0.5 * (pair.c1 + pair.c2);
    const double meanC7 = SeventhPower(meanC);
    const double rc = 2.0 * std::sqrt(meanC7 / (meanC7 + Pow25To7));
    const double sl = LightnessWeight(0.5 * (firstL + secondL));
    return LightnessAndRc{(secondL - firstL) / sl, rc};
}

[[gnu::always_inline]] inline Ciede2000Parts ciede2000Parts(const LabWithChroma& firstColour,
                                                            const LabWithChroma& secondColour) {
    const StretchedPair pair = stretchedPair(firstColour, secondColour);
    const ChromaAndHue chromaHue = chromaAndHue(pair, firstColour.lab.b, secondColour.lab.b);
    const LightnessAndRc lightnessRc = lightnessAndRc(firstColour.lab.L, secondColour.lab.L, pair);
    return Ciede2000Parts{lightnessRc.lightness, chromaHue.chroma, chromaHue.hue,
                          lightnessRc.rc,        chromaHue.meanX,  chromaHue.meanY};
}

// The rotation term's factor before RC, -sin(2 dtheta), with dtheta = 30 exp(-q^2) degrees
// and q the mean hue's distance from 275 degrees in units of 25, in three steps that a run of
// many pairs takes in loops of their own. dtheta is at most 30 degrees, so 2 dtheta lies
// within the sine's 60 degrees.
[[gnu::always_inline]] inline double rotationExponent(double meanX, double meanY) {
    const double meanHue = deterministic::AngleDegrees(meanX, meanY);
    const double hueOffset = (meanHue - 275.0) / 25.0;
    return -hueOffset * hueOffset;
}
[[gnu::always_inline]] inline double rotationDegrees(double exponent) {
    return 30.0 * deterministic::Exp(exponent);
}
[[gnu::always_inline]] inline double rotationFactorOf(double rotation) {
    return -deterministic::SineWithinSixtyDegrees(2.0 * rotation * RadiansPerDegree);
}
[[gnu::always_inline]] inline double rotationFactor(double meanX, double meanY) {
    return rotationFactorOf(rotationDegrees(rotationExponent(meanX, meanY)));
}

[[gnu::always_inline]] inline double ciede2000Of(const Ciede2000Parts& parts, double rotation) {
    const double rt = rotation * parts.rc;
    const double sum = parts.lightness * parts.lightness + parts.chroma * parts.chroma +
                       parts.hue * parts.hue + rt * parts.chroma * parts.hue;
    return std::sqrt(std::max(0.0, sum));
}

} // namespace

double Ciede2000(const LabWithChroma& first, const LabWithChroma& second) {
    const Ciede2000Parts parts = ciede2000Parts(first, second);
    return ciede2000Of(parts, rotationFactor(parts.meanX, parts.meanY));
}

// The pairs go through in blocks, each step of the formula in a loop of its own over the
// block: the loop bodies are short enough for the processor to overlap one pair's long chains
// of dependent operations (the square roots and divisions, the polynomials) with the next
// pairs', which one loop over the whole formula does not allow. The operations, and so the
// bits, are those of one difference alone.
TESSARINE_WIDE_VECTOR_KERNEL void Ciede2000Each(std::span<const LabWithChroma> first,
                                                std::span<const LabWithChroma> second,
                                                std::span<double> differences) {
    constexpr std::size_t Block = 128;
    std::array<double, Block> a1{};
    std::array<double, Block> a2{};
    std::array<double, Block> c1{};
    std::array<double, Block> c2{};
    std::array<double, Block> lightness{};
    std::array<double, Block> chroma{};
    std::array<double, Block> hue{};
    std::array<double, Block> rc{};
    std::array<double, Block> meanX{};
    std::array<double, Block> meanY{};
    std::array<double, Block> rotation{};
    for (std::size_t start = 0; start < differences.size(); start += Block) {
        const std::size_t count = std::min(Block, differences.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
            const StretchedPair pair = stretchedPair(first[start + i], second[start + i]);
            a1[i] = pair.a1;
            a2[i] = pair.a2;
            c1[i] = pair.c1;
            c2[i] = pair.c2;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const ChromaAndHue parts = chromaAndHue(
                {a1[i], a2[i], c1[i], c2[i]}, first[start + i].lab.b, second[start + i].lab.b);
            chroma[i] = parts.chroma;
            hue[i] = parts.hue;
            meanX[i] = parts.meanX;
            meanY[i] = parts.meanY;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const LightnessAndRc parts = lightnessAndRc(
                first[start + i].lab.L, second[start + i].lab.L, {a1[i], a2[i], c1[i], c2[i]});
            lightness[i] = parts.lightness;
            rc[i] = parts.rc;
        }
        for (std::size_t i = 0; i < count; ++i) {
            rotation[i] = rotationExponent(meanX[i], meanY[i]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            rotation[i] = rotationDegrees(rotation[i]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            rotation[i] = rotationFactorOf(rotation[i]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            differences[start + i] = ciede2000Of(
                Ciede2000Parts{lightness[i], chroma[i], hue[i], rc[i], meanX[i], meanY[i]},
                rotation[i]);
        }
    }
}

double OkLabDistance(const OkLab& first, const OkLab& second) {
    const double dl = first.L - second.L;
    const double da = first.a - second.a;
    const double db = first.b - second.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

} // namespace tessarine::palette
