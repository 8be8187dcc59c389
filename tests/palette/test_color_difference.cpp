#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "palette/ColorDifference.h"
#include "palette/ColorDifferenceReference.h"
#include "palette/DeterministicMath.h"

namespace {

using namespace tessarine;
using namespace tessarine::palette;

struct DifferencePair {
    Lab first;
    Lab second;
    double difference;
};

// The 34 test pairs of Sharma, Wu and Dalal (2005), with their differences to four decimals.
// Pairs 1-6 turn on signed differences, 7-16 on the hue angle and its mean across the
// 0/360 degree seam, 17-34 spread over the space.
constexpr std::array<DifferencePair, 34> PublishedPairs = {{
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
}};

// Half a unit in the fourth decimal, plus room for rounding in the last bits.
constexpr double FourDecimals = 0.00005 + 1e-12;

TEST(Ciede2000, MatchesThePublishedPairsToFourDecimalsEitherWayRound) {
    for (std::size_t i = 0; i < PublishedPairs.size(); ++i) {
        const DifferencePair& pair = PublishedPairs[i];
        SCOPED_TRACE(testing::Message() << "pair " << i + 1);
        EXPECT_NEAR(Ciede2000(pair.first, pair.second), pair.difference, FourDecimals);
        EXPECT_NEAR(Ciede2000(pair.second, pair.first), pair.difference, FourDecimals);
        EXPECT_EQ(Ciede2000(pair.first, pair.first), 0.0);
        EXPECT_LE(Ciede2000LowerBound(pair.first, pair.second), Ciede2000(pair.first, pair.second));
    }
}

// The run of many differences works in vector lanes; every pair must still come out as the
// one-at-a-time difference exactly. The pairs: the published ones both ways round, colours
// without chroma, exactly opposite hues, and every fifth pair of an sRGB grid, whose mean hues
// go all round the circle.
TEST(Ciede2000, TheRunOfManyPairsGivesEachPairsOwnBits) {
    std::vector<LabWithChroma> first;
    std::vector<LabWithChroma> second;
    const auto add = [&](const Lab& one, const Lab& other) {
        first.push_back(WithChroma(one));
        second.push_back(WithChroma(other));
    };
    for (const DifferencePair& pair : PublishedPairs) {
        add(pair.first, pair.second);
        add(pair.second, pair.first);
    }
    add({50, 0, 0}, {50, 0, 0});
    add({50, 0, 0}, {60, 0, 0});
    add({50, 10, 0}, {50, -10, 0});
    add({50, 0, -10}, {50, 0, 10});
    add({50, 1e-300, 0}, {50.0000001, 0, 1e-300});
    constexpr int Steps = 12;
    std::vector<Lab> grid;
    for (int red = 0; red < Steps; ++red) {
        for (int green = 0; green < Steps; ++green) {
            for (int blue = 0; blue < Steps; ++blue) {
                const auto level = [](int step) { return step * 255 / (Steps - 1); };
                grid.push_back(ToLab(level(red) | (level(green) << 8) | (level(blue) << 16)));
            }
        }
    }
    for (std::size_t i = 0; i < grid.size(); ++i) {
        for (std::size_t j = i % 5; j < grid.size(); j += 5) {
            add(grid[i], grid[j]);
        }
    }
    std::vector<double> differences(first.size());
    Ciede2000Each(first, second, differences);
    int mismatches = 0;
    for (std::size_t i = 0; i < differences.size(); ++i) {
        mismatches += differences[i] != Ciede2000(first[i], second[i]) ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0) << "of " << differences.size() << " pairs";
}

// The published pairs hold the program's CIEDE2000 and the C library's one alike.
TEST(Ciede2000, TheCLibrarysVersionMatchesThePublishedPairsToo) {
    for (std::size_t i = 0; i < PublishedPairs.size(); ++i) {
        const DifferencePair& pair = PublishedPairs[i];
        SCOPED_TRACE(testing::Message() << "pair " << i + 1);
        EXPECT_NEAR(Ciede2000Reference(pair.first, pair.second), pair.difference, FourDecimals);
        EXPECT_NEAR(Ciede2000Reference(pair.second, pair.first), pair.difference, FourDecimals);
    }
}

// How many units in the last place of expected lie between the two.
double unitsApart(double value, double expected) {
    const double spacing =
        std::nextafter(std::abs(expected), std::numeric_limits<double>::infinity()) -
        std::abs(expected);
    return std::abs(value - expected) / spacing;
}

// The rotation term's own functions against the C library's over the ranges CIEDE2000 takes
// them on and a little beyond: both lie within about one unit in the last place of the exact
// value, so within two of each other.
TEST(DeterministicMath, TheFunctionsStayWithinTwoUnitsOfTheCLibrarys) {
    struct Range {
        const char* name;
        std::function<double(double)> function;
        std::function<double(double)> library;
        double low;
        double high;
    };
    constexpr double Third = std::numbers::pi / 3;
    const std::array<Range, 5> ranges = {{
        {"exp, the rotation's Gaussian", deterministic::Exp, [](double x) { return std::exp(x); },
         -122.0, 0.0},
        {"exp near 0", deterministic::Exp, [](double x) { return std::exp(x); }, -1e-3, 1e-3},
        {"exp, all of its range", deterministic::Exp, [](double x) { return std::exp(x); }, -700.0,
         700.0},
        {"sine", deterministic::SineWithinSixtyDegrees, [](double x) { return std::sin(x); },
         -Third, Third},
        {"sine near 0", deterministic::SineWithinSixtyDegrees, [](double x) { return std::sin(x); },
         -1e-6, 1e-6},
    }};
    constexpr int Points = 100000;
    std::mt19937_64 random(2000);
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.name);
        std::uniform_real_distribution<double> at(range.low, range.high);
        double worst = 0;
        for (int i = 0; i <= Points; ++i) {
            // Both ends and evenly spread points, then random ones.
            const double x =
                i % 2 == 0 ? range.low + (range.high - range.low) * i / Points : at(random);
            worst = std::max(worst, unitsApart(range.function(x), range.library(x)));
        }
        EXPECT_LE(worst, 2.0);
    }
    EXPECT_EQ(deterministic::Exp(0.0), 1.0);
    EXPECT_EQ(deterministic::Exp(-700.5), 0.0);
    EXPECT_EQ(deterministic::SineWithinSixtyDegrees(0.0), 0.0);

    // The angle, against atan2 in degrees with 360 added below 0, within two units in the last
    // place of 360, around the circle and at points of every size.
    std::uniform_real_distribution<double> turn(-std::numbers::pi, std::numbers::pi);
    std::uniform_real_distribution<double> scale(-300.0, 300.0);
    double worstDegrees = 0;
    for (int i = 0; i < Points; ++i) {
        const double direction = turn(random);
        const double length = std::exp2(i % 3 == 0 ? scale(random) : scale(random) / 100);
        const double x = length * std::cos(direction);
        const double y = length * std::sin(direction);
        double expected = std::atan2(y, x) * (180.0 / std::numbers::pi);
        expected += expected < 0 ? 360.0 : 0.0;
        worstDegrees =
            std::max(worstDegrees, std::abs(deterministic::AngleDegrees(x, y) - expected));
    }
    const double unitOf360 = std::nextafter(360.0, 361.0) - 360.0;
    EXPECT_LE(worstDegrees, 2 * unitOf360);
    // The axes, the diagonals and the signed zeros give atan2's exact values.
    struct Point {
        double x, y, degrees;
    };
    const std::array<Point, 12> exact = {{
        {1, 0, 0},
        {0, 1, 90},
        {-1, 0, 180},
        {0, -1, 270},
        {1, 1, 45},
        {-1, 1, 135},
        {-1, -1, 225},
        {1, -1, 315},
        {0, 0, 0},
        {-0.0, 0, 180},
        {-0.0, -0.0, 180},
        {1e-300, 1e-300, 45},
    }};
    for (const Point& point : exact) {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        EXPECT_EQ(deterministic::AngleDegrees(point.x, point.y), point.degrees);
    }
}

// A million pairs of sRGB colours, a third of them unrelated, a third near each other and a
// third near each other among the blues and violets, where the rotation term is largest; and
// CIELAB points anywhere in the range the mappings move colours in. Every difference of the
// run of many lies within a part in 10^12 of the C library's one (within 10^-12 below a
// difference of 1), and is the one-at-a-time difference to the bit.
TEST(Ciede2000, WithinAPartInATrillionOfTheCLibrarysVersion) {
    constexpr int Pairs = 1000000;
    constexpr int LabPairs = 200000;
    std::mt19937_64 random(36);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> nudge(-4, 4);
    std::uniform_int_distribution<int> dim(0, 120);
    const auto colour = [](int red, int green, int blue) {
        const auto clamped = [](int value) { return std::clamp(value, 0, 255); };
        return clamped(red) | (clamped(green) << 8) | (clamped(blue) << 16);
    };
    std::vector<Lab> first;
    std::vector<Lab> second;
    for (int i = 0; i < Pairs; ++i) {
        const bool blue = i % 3 == 2;
        const int red = blue ? dim(random) : channel(random);
        const int green = blue ? dim(random) / 2 : channel(random);
        const int blueLevel = blue ? 255 - dim(random) : channel(random);
        first.push_back(ToLab(colour(red, green, blueLevel)));
        second.push_back(i % 3 == 0
                             ? ToLab(colour(channel(random), channel(random), channel(random)))
                             : ToLab(colour(red + nudge(random), green + nudge(random),
                                            blueLevel + nudge(random))));
    }
    std::uniform_real_distribution<double> lightness(0.0, 100.0);
    std::uniform_real_distribution<double> opponent(-128.0, 128.0);
    for (int i = 0; i < LabPairs; ++i) {
        first.push_back({lightness(random), opponent(random), opponent(random)});
        second.push_back({lightness(random), opponent(random), opponent(random)});
    }
    std::vector<LabWithChroma> firstWithChroma;
    std::vector<LabWithChroma> secondWithChroma;
    for (std::size_t i = 0; i < first.size(); ++i) {
        firstWithChroma.push_back(WithChroma(first[i]));
        secondWithChroma.push_back(WithChroma(second[i]));
    }
    std::vector<double> differences(first.size());
    Ciede2000Each(firstWithChroma, secondWithChroma, differences);
    constexpr double Tolerance = 1e-12;
    double largest = 0;
    int outside = 0;
    int notOwnBits = 0;
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const double expected = Ciede2000Reference(first[i], second[i]);
        const double apart = std::abs(differences[i] - expected) / std::max(1.0, expected);
        largest = std::max(largest, apart);
        outside += apart > Tolerance ? 1 : 0;
        notOwnBits += differences[i] != Ciede2000(first[i], second[i]) ? 1 : 0;
    }
    EXPECT_EQ(outside, 0) << "largest relative difference " << largest;
    EXPECT_EQ(notOwnBits, 0);
    std::cout << "largest relative difference from the C library's: " << largest << "\n";
}

TEST(ColorDifference, SrgbToLabGivesTheKnownValues) {
    struct Case {
        RGBValue colour;
        Lab expected;
    };
    // Red, green, blue, white, black and middle grey of sRGB under D65.
    const std::array<Case, 6> cases = {{
        {0x0000FF, {53.2408, 80.0925, 67.2032}},
        {0x00FF00, {87.7347, -86.1827, 83.1793}},
        {0xFF0000, {32.2970, 79.1875, -107.8602}},
        {0xFFFFFF, {100.0, 0.0, 0.0}},
        {0x000000, {0.0, 0.0, 0.0}},
        {0x808080, {53.5850, 0.0, 0.0}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour);
        const Lab lab = ToLab(c.colour);
        EXPECT_NEAR(lab.L, c.expected.L, 0.002);
        EXPECT_NEAR(lab.a, c.expected.a, 0.002);
        EXPECT_NEAR(lab.b, c.expected.b, 0.002);
    }
}

TEST(OkLab, GivesThePublishedReferenceValues) {
    struct Case {
        double x, y, z;
        OkLab expected;
    };
    // The XYZ (D65) values and their OKLab coordinates as Ottosson published them, to three
    // decimals.
    const std::array<Case, 4> cases = {{
        {0.950, 1.000, 1.089, {1.000, 0.000, 0.000}},
        {1.000, 0.000, 0.000, {0.450, 1.236, -0.019}},
        {0.000, 1.000, 0.000, {0.922, -0.671, 0.263}},
        {0.000, 0.000, 1.000, {0.153, -1.415, -0.449}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        const OkLab lab = OkLabFromXyz(c.x, c.y, c.z);
        EXPECT_NEAR(lab.L, c.expected.L, 0.0005 + 1e-9);
        EXPECT_NEAR(lab.a, c.expected.a, 0.0005 + 1e-9);
        EXPECT_NEAR(lab.b, c.expected.b, 0.0005 + 1e-9);
    }
    // From sRGB: white is L = 1 with no hue, and red lies where the published sRGB
    // conversion puts it.
    const OkLab white = ToOkLab(0xFFFFFF);
    EXPECT_NEAR(white.L, 1.0, 1e-4);
    EXPECT_NEAR(white.a, 0.0, 1e-4);
    EXPECT_NEAR(white.b, 0.0, 1e-4);
    const OkLab red = ToOkLab(0x0000FF);
    EXPECT_NEAR(red.L, 0.62796, 1e-4);
    EXPECT_NEAR(red.a, 0.22486, 1e-4);
    EXPECT_NEAR(red.b, 0.12585, 1e-4);
    EXPECT_NEAR(OkLabDistance(white, red),
                std::hypot(white.L - red.L, white.a - red.a, white.b - red.b), 1e-12);
}

TEST(ColorDifference, ValuesOutsideTheCubeAreBroughtIntoIt) {
    // Blue above 255 counts as 255, below 0 as 0.
    const Lab high = ToLab(0x1FFFFFF);
    const Lab white = ToLab(0xFFFFFF);
    EXPECT_EQ(high.L, white.L);
    const Lab failed = ToLab(FailedPixelRead);
    const Lab yellow = ToLab(0x00FFFF);
    EXPECT_EQ(failed.b, yellow.b);
}

} // namespace
