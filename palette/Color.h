#pragma once

#include <cstdint>

#include "platform/ColorValue.h"
#include "platform/RandomGenerator.h"

namespace tessarine::palette {

// The three channels of a colour as whole numbers held in doubles. Red and green always
// lie in 0..255; blue is unlimited (16777216 splits into blue 256, -1 into blue -1).
struct Channels {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// Rounds to the nearest integer, ties to the even neighbour: 0.5 -> 0, 1.5 -> 2.
double RoundHalfEven(double value);
// a mod n after rounding both operands half to even; the result has the sign of a.
double RoundedRemainder(double a, double n);

// red + 256 * green + 65536 * blue; a channel above 255 counts as 255.
RGBValue RGBPack(std::int16_t red, std::int16_t green, std::int16_t blue);
// Defined for every integer: blue = floor(v / 65536), then green, then red.
Channels RGBSplit(std::int64_t value);
// The Euclidean distance of two colours in the colour cube.
double RGBDiff(RGBValue RGBValue1, RGBValue RGBValue2);
// Shifts every channel by AddAmount and wraps it into 0..255.
RGBValue RGBPlus(RGBValue RGBValue1, std::int32_t AddAmount);

// u * 256 rounded half to even, 0..256.
int RandomChannel(platform::UniformSource& random);
// Three channel draws in the order red, green, blue, packed.
RGBValue RandomColor(platform::UniformSource& random);

} // namespace tessarine::palette
