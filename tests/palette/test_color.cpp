/*
 * Checks the colour arithmetic on whole numbers that hold red in the lowest byte, green times 256
 * and blue times 65536. Tables of cases cover distance, packing, splitting, shifting and rounding,
 * including values outside the usual 0 to 16777215. The random colour tests feed chosen draws
 * through ScriptedSource, so both the result and the number of draws are fixed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "palette/Color.h"
#include "tests/palette/ScriptedSource.h"

namespace {

using namespace tessarine;
using namespace tessarine::palette;
using tessarine::testing::ScriptedSource;

// The distance must equal the root of the exact sum to the last bit, in both directions; only the
// printed decimal gets a tolerance. For 459509 and 2506491 the channels are (245, 2, 7) and (251,
// 62, 38), so the sum is 36 + 3600 + 961 = 4597.
TEST(Color, DistancesOfTheColourCube) {
    struct Case {
        RGBValue first;
        RGBValue second;
        double exactSum; // the whole-number sum of squared channel differences
        double printed;  // the distance as usually written
    };
    const Case cases[] = {
        {0, 16777215, 195075, 441.6729559300637},
        {459509, 2506491, 4597, 67.80117993073571},
        {-1, 0, 130051, 360.62584488635866}, // -1 is red 255, green 255, blue -1
        {16777216, 0, 65536, 256},           // blue 256
        {0, 0, 0, 0},
        {-1, -1, 0, 0},
        {16777216, 16777216, 0, 0},
        {std::numeric_limits<RGBValue>::min(), std::numeric_limits<RGBValue>::min(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " vs " << c.second);
        EXPECT_EQ(RGBDiff(c.first, c.second), std::sqrt(c.exactSum));
        EXPECT_EQ(RGBDiff(c.second, c.first), std::sqrt(c.exactSum));
        EXPECT_NEAR(RGBDiff(c.first, c.second), c.printed, 1e-12);
    }
}

// Packing cuts each channel to 255 on its own, with no carry into the next: red 256 gives 255, not
// green 1. Splitting leaves blue unbounded, so values outside the colour cube keep their
// information.
TEST(Color, PackClampsChannelsAboveTheTopAndSplitHandlesEveryInteger) {
    struct PackCase {
        std::int16_t red, green, blue;
        RGBValue packed;
    };
    const PackCase packs[] = {
        {245, 2, 7, 459509},
        {255, 255, 255, 16777215},
        {0, 0, 0, 0},
        {256, 0, 0, 255},
        {0, 256, 0, 65280},
        {0, 0, 256, 16711680},
        {32767, 300, 256, 16777215},
    };
    for (const PackCase& c : packs) {
        EXPECT_EQ(RGBPack(c.red, c.green, c.blue), c.packed)
            << c.red << "," << c.green << "," << c.blue;
    }

    struct SplitCase {
        std::int64_t value;
        double red, green, blue;
    };
    // Red and green stay within 0 to 255 even for negative values, and blue takes the sign. -65537
    // is 255 + 256 * 255 - 2 * 65536, hence blue -2.
    const SplitCase splits[] = {
        {459509, 245, 2, 7},   {16777215, 255, 255, 255}, {-1, 255, 255, -1},
        {16777216, 0, 0, 256}, {-65536, 0, 0, -1},        {-65537, 255, 255, -2},
    };
    for (const SplitCase& c : splits) {
        const Channels channels = RGBSplit(c.value);
        EXPECT_EQ(channels.red, c.red) << c.value;
        EXPECT_EQ(channels.green, c.green) << c.value;
        EXPECT_EQ(channels.blue, c.blue) << c.value;
    }
}

// Shifting wraps where packing clamps: 253 + 100 = 353 becomes 97, and 156 + 100 = 256 becomes 0.
// Nothing carries into the neighbouring channel.
TEST(Color, PlusWrapsEveryChannel) {
    struct Case {
        RGBValue colour;
        std::int32_t amount;
        RGBValue shifted;
    };
    const Case cases[] = {
        {16711421, 100, 6447713}, // (253, 254, 254) -> (97, 98, 98)
        {16777215, 100, 6513507}, // white -> (99, 99, 99)
        {0, 100, 6579300},        // black -> (100, 100, 100)
        {2164484, 100, 8743784},  // (4, 7, 33) -> (104, 107, 133)
        {10263452, 100, 65280},   // (156, 155, 156) -> (0, 255, 0)
        {16777216, 0, 0},         // blue 256 wraps to 0
        {0, 0, 0},
        {459509, 0, 459509},
        {16777215, 0, 16777215},
        {8421504, 0, 8421504},
        {16777215, 256, 16777215}, // a whole turn changes nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RGBPlus(c.colour, c.amount), c.shifted) << c.colour << " + " << c.amount;
    }
}

// Ties go to the even neighbour, so 254.5 falls to 254 while 255.5 rises to 256. The remainder
// rounds both operands before dividing: 97.4 and 255.6 become 97 and 256, which leaves 97.
TEST(Color, RoundingTiesGoToEvenAndRemaindersKeepTheSignOfTheDividend) {
    const std::pair<double, double> roundings[] = {
        {0.5, 0}, {1.5, 2},  {2.5, 2},   {254.5, 254}, {255.5, 256}, {2.7, 3},
        {2.2, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},   {-2.7, -3},   {7.0, 7},
    };
    for (const auto& [value, rounded] : roundings) {
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
    }

    struct RemainderCase {
        double a, n, remainder;
    };
    const RemainderCase remainders[] = {
        {353, 256, 97},    {256, 256, 0},     {-5, 256, -5},
        {-300, 256, -44},  {255.5, 256, 0}, // 255.5 rounds to 256 first
        {254.5, 256, 254}, {97.4, 255.6, 97},
    };
    for (const RemainderCase& c : remainders) {
        EXPECT_EQ(RoundedRemainder(c.a, c.n), c.remainder) << c.a << " mod " << c.n;
    }
    // Negative zero compares equal to zero, so EXPECT_EQ could not tell them apart; the sign bit
    // has to be read.
    EXPECT_TRUE(std::signbit(RoundedRemainder(-256, 256))); // -0: the sign of the dividend
}

TEST(Color, RandomChannelRoundsTiesToEven) {
    const float justBelowOne = std::nextafter(1.0f, 0.0f);
    struct Case {
        float u;
        int channel;
    };
    const Case cases[] = {
        {0.0f, 0},           {0.5f / 256, 0},     {1.5f / 256, 2},
        {2.5f / 256, 2},     {254.5f / 256, 254}, {255.5f / 256, 256},
        {justBelowOne, 256}, {0.6f / 256, 1},     {128.0f / 256, 128},
    };
    for (const Case& c : cases) {
        ScriptedSource source({c.u});
        EXPECT_EQ(RandomChannel(source), c.channel) << c.u * 256;
        // The source repeats its last value instead of running out, so only this count would
        // reveal a second draw.
        EXPECT_EQ(source.draws, 1u);
    }
}

// Three different values make a changed drawing order show up as a different packed colour.
TEST(Color, RandomColorDrawsRedThenGreenThenBlue) {
    ScriptedSource source({10.0f / 256, 20.0f / 256, 30.0f / 256});
    EXPECT_EQ(RandomColor(source), RGBPack(10, 20, 30));
    EXPECT_EQ(source.draws, 3u);

    // 256 from a draw of 255.5 and up is packed as 255.
    ScriptedSource top({255.5f / 256, 0.0f, 1.5f / 256});
    EXPECT_EQ(RandomColor(top), RGBPack(255, 0, 2));
}

} // namespace
