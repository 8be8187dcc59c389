#include "palette/Color.h"

#include <algorithm>
#include <cmath>

namespace tessarine::palette {
namespace {

constexpr std::int64_t GreenFactor = 256;
constexpr std::int64_t BlueFactor = 65536;
constexpr std::int16_t LargestChannel = 255;
constexpr double ChannelSteps = 256.0;

// Floor division by a positive divisor: rounds towards minus infinity, so -1 / 65536 is -1.
constexpr std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

double RoundHalfEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5) {
        return lower + 1.0;
    }
    if (fraction < 0.5) {
        return lower;
    }
    // An exact tie: take whichever neighbour is even.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

double RoundedRemainder(double a, double n) {
    // fmod truncates the quotient, so the remainder keeps the sign of the dividend.
    return std::fmod(RoundHalfEven(a), RoundHalfEven(n));
}

RGBValue RGBPack(std::int16_t red, std::int16_t green, std::int16_t blue) {
    const std::int32_t r = std::min(red, LargestChannel);
    const std::int32_t g = std::min(green, LargestChannel);
    const std::int32_t b = std::min(blue, LargestChannel);
    return static_cast<RGBValue>(r + GreenFactor * g + BlueFactor * b);
}

Channels RGBSplit(std::int64_t value) {
    const std::int64_t blue = floorDivide(value, BlueFactor);
    const std::int64_t rest = value - BlueFactor * blue;
    const std::int64_t green = floorDivide(rest, GreenFactor);
    const std::int64_t red = rest - GreenFactor * green;
    return Channels{static_cast<double>(red), static_cast<double>(green),
                    static_cast<double>(blue)};
}

double RGBDiff(RGBValue RGBValue1, RGBValue RGBValue2) {
    const Channels first = RGBSplit(RGBValue1);
    const Channels second = RGBSplit(RGBValue2);
    // Every difference and square is a whole number far below 2^53, so the sum is exact.
    const double redDifference = first.red - second.red;
    const double greenDifference = first.green - second.green;
    const double blueDifference = first.blue - second.blue;
    const double sum = redDifference * redDifference + greenDifference * greenDifference +
                       blueDifference * blueDifference;
    return std::sqrt(sum);
}

RGBValue RGBPlus(RGBValue RGBValue1, std::int32_t AddAmount) {
    const Channels channels = RGBSplit(RGBValue1);
    const double amount = AddAmount;
    const double red = RoundedRemainder(channels.red + amount, ChannelSteps);
    const double green = RoundedRemainder(channels.green + amount, ChannelSteps);
    const double blue = RoundedRemainder(channels.blue + amount, ChannelSteps);
    // Each remainder is a whole number in -255..255, which a 16-bit channel holds.
    return RGBPack(static_cast<std::int16_t>(red), static_cast<std::int16_t>(green),
                   static_cast<std::int16_t>(blue));
}

int RandomChannel(platform::UniformSource& random) {
    // u is below 1, so u * 256 is below 256 and rounds to at most 256.
    const double scaled = static_cast<double>(random.NextUniform()) * ChannelSteps;
    return static_cast<int>(RoundHalfEven(scaled));
}

RGBValue RandomColor(platform::UniformSource& random) {
    // Three statements, so the draws are made red first, then green, then blue.
    const auto red = static_cast<std::int16_t>(RandomChannel(random));
    const auto green = static_cast<std::int16_t>(RandomChannel(random));
    const auto blue = static_cast<std::int16_t>(RandomChannel(random));
    return RGBPack(red, green, blue);
}

} // namespace tessarine::palette
