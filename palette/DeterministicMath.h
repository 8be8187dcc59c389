#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tessarine::palette::deterministic {

// The three transcendental functions of CIEDE2000's rotation term, in additions,
// multiplications, one division and bit operations only, so that they give the same bits on
// every processor, in every build and in vector lanes as in a single one (the C library picks
// its own code by processor, and a vector loop cannot call it). Each is accurate to about one
// unit in the last place over the range CIEDE2000 takes it on, and is written without
// branches, so that a loop over many pairs compiles into vector instructions. The project
// compiles without contracting a multiplication and an addition into one fused operation,
// which would round once instead of twice where the processor has it.
//
// The polynomials are near-minimax fits (Chebyshev expansions) of the functions over exactly
// those ranges; the last comment line of each gives the largest error found against the
// exact values at 200,000 points of the range or more.

namespace detail {

// Horner's rule from the highest coefficient down, ((c0 x + c1) x + c2) ..., written out
// term by term at compile time, so that a loop calling it is one loop that vectorises.
template <std::size_t Count, std::size_t... Next>
[[gnu::always_inline]] inline double horner(const double (&coefficients)[Count], double x,
                                            std::index_sequence<Next...>) {
    double value = coefficients[0];
    ((value = value * x + coefficients[Next + 1]), ...);
    return value;
}
template <std::size_t Count>
[[gnu::always_inline]] inline double polynomial(const double (&coefficients)[Count], double x) {
    return horner(coefficients, x, std::make_index_sequence<Count - 1>());
}

// (atan(u) / u - 1) / u^2 as a polynomial in w = u^2, for |u| <= tan(22.5 degrees).
inline constexpr double ArctanTail[] = {
    -0.01917688711906226, 0.03923165829558719, -0.0508544973794026,  0.0585814891280221,
    -0.06664511447381948, 0.07692183190826087, -0.09090904578123903, 0.11111111015256361,
    -0.14285714284666542, 0.1999999999999552,  -0.3333333333333333,
};
// (e^r - 1 - r) / r^2 as a polynomial in r, for |r| <= ln(2) / 2.
inline constexpr double ExpTail[] = {
    2.0914679376583935e-09,
    2.510520637395701e-08,
    2.7557273661348637e-07,
    2.7557255425746435e-06,
    2.4801587325533363e-05,
    0.00019841269874800493,
    0.0013888888888883752,
    0.008333333333326141,
    0.04166666666666667,
    0.1666666666666667,
    0.5,
};
// (sin(y) / y - 1) / y^2 as a polynomial in w = y^2, for |y| <= pi / 3.
inline constexpr double SineTail[] = {
    -7.539987017771985e-13,  1.6057431359176808e-10, -2.50520963418345e-08, 2.7557319177787585e-06,
    -0.00019841269841185433, 0.008333333333333276,   -0.16666666666666666,
};

inline constexpr double TanEighthTurn = 0.41421356237309503; // sqrt(2) - 1
inline constexpr double DegreesPerRadian = 57.29577951308232;
inline constexpr double InverseLn2 = 1.4426950408889634;
// ln 2 in two parts: the first to 32 significant bits, so that k times it is exact for every
// whole k of fewer than 21 bits, the second the rest.
inline constexpr double Ln2High = 0x1.62e42fee00000p-1;
inline constexpr double Ln2Low = 0x1.a39ef35793c76p-33;
// 1.5 * 2^52: a double of this size has a spacing of 1, so adding it rounds to a whole number
// and leaves that number in the low bits of the sum.
inline constexpr double RoundingShift = 0x1.8p52;
inline constexpr std::uint64_t ExponentBias = 1023;
inline constexpr int MantissaBits = 52;
inline constexpr double ExpLowest = -700.0;

} // namespace detail

// The angle of the point (x, y) in degrees, 0 up to 360: atan2(y, x) in degrees, with 360
// added to a negative angle, and 180 for x = -0, y = +0, as atan2 has it. 0 where both are 0.
//
// The smaller coordinate over the larger (both made positive) gives an angle t of 0..45
// degrees; above tan(22.5) its arctangent is 45 degrees plus that of (t - 1) / (t + 1), which
// lies in -tan(22.5)..0, so that the polynomial is needed for |u| <= tan(22.5) only. The point's
// octant then gives the angle: 90 minus it where |y| > |x|, 180 minus that where x is
// negative (or -0), 360 minus that where y is negative.
// Within 4.1e-14 degrees, less than one unit in the last place of 360.
[[gnu::always_inline]] inline double AngleDegrees(double x, double y) {
    using namespace detail;
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    const double small = std::min(ax, ay);
    const double large = std::max(ax, ay);
    const bool upper = small > TanEighthTurn * large;
    const double numerator = upper ? small - large : small;
    const double denominator = upper ? small + large : (large > 0 ? large : 1.0);
    const double u = numerator / denominator;
    const double w = u * u;
    const double arctan = u + u * (w * polynomial(ArctanTail, w));
    const double octant = (upper ? 45.0 : 0.0) + arctan * DegreesPerRadian;
    const double half = ay > ax ? 90.0 - octant : octant;
    const double upperHalf = std::copysign(1.0, x) < 0 ? 180.0 - half : half;
    return y < 0 ? 360.0 - upperHalf : upperHalf;
}

// e^x for x from -700 to 700, and 0 below -700.
//
// x = k ln 2 + r with k the whole number nearest x / ln 2 and |r| <= ln(2) / 2, so that
// e^x = 2^k e^r: r is x less k times ln 2 in two parts (the first product exact), e^r is
// 1 + r + r^2 times a polynomial, and 2^k is made directly as the bits of a double, k + 1023
// in the exponent field, which the rounding shift's low bits hold.
// Within 0.92 units in the last place.
[[gnu::always_inline]] inline double Exp(double x) {
    using namespace detail;
    const double shifted = x * InverseLn2 + RoundingShift;
    const double k = shifted - RoundingShift;
    const double r = (x - k * Ln2High) - k * Ln2Low;
    const double expR = 1.0 + (r + r * (r * polynomial(ExpTail, r)));
    const std::uint64_t power = (std::bit_cast<std::uint64_t>(shifted) + ExponentBias)
                                << MantissaBits;
    const double value = expR * std::bit_cast<double>(power);
    return x < ExpLowest ? 0.0 : value;
}

// sin(y) for y in radians from -pi/3 to pi/3 (-60 to 60 degrees): y + y^3 times a polynomial in
// y^2.
// Within 1.03 units in the last place.
[[gnu::always_inline]] inline double SineWithinSixtyDegrees(double y) {
    using namespace detail;
    const double w = y * y;
    return y + y * (w * polynomial(SineTail, w));
}

} // namespace tessarine::palette::deterministic
