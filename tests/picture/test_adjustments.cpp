/*
 * Checks how brightness, contrast, gamma and saturation change packed colours, using worked grey
 * values, colours that must stay put, and sweeps over a sample of colours. Expected values are
 * worked out in linear light and turned into stored channels by channelOf, so they are rounded to
 * channel steps before the comparison. Some comparisons therefore allow a difference of one step,
 * while neutral values, alpha and the equality of grey channels are checked exactly. The tests
 * share helpers but no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "picture/Adjustments.h"

namespace tessarine::picture {
namespace {

// Every 7th value of each channel, with a few alphas: 37^3 * 3 colours.
std::vector<PackedColor> sampledColors() {
    // Steps of 7 from 0 end at 252, so 255 is never a channel value here; pure white needs its own
    // check.
    std::vector<PackedColor> colors;
    for (const int alpha : {0, 128, 255}) {
        for (int red = 0; red < 256; red += 7) {
            for (int green = 0; green < 256; green += 7) {
                for (int blue = 0; blue < 256; blue += 7) {
                    colors.push_back(PackColor(red, green, blue, alpha));
                }
            }
        }
    }
    return colors;
}

TEST(Adjustments, NeutralValuesLeaveEveryPixelAsItWas) {
    const std::vector<PackedColor> before = sampledColors();
    std::vector<PackedColor> after = before;
    // Pixels are changed in place, hence the copy. The sample includes alpha 0, so the colour
    // hidden under full transparency must survive too.
    AdjustPixels(after.data(), after.size(), Adjustments{});
    EXPECT_EQ(after, before);
}

// A grey whose channel decodes to the given linear light, and the channel of other light.
int channelOf(double linear) {
    return SrgbFromLinear(static_cast<float>(linear));
}

// One row of the table: linearAfter is the light that linearBefore should become under the
// adjustments, with 1.0 as white.
struct GreyCase {
    const char* name;
    Adjustments adjustments;
    double linearBefore;
    double linearAfter;
};

class AdjustedGrey : public ::testing::TestWithParam<GreyCase> {};

TEST_P(AdjustedGrey, LandsWhereTheArithmeticSays) {
    const GreyCase& grey = GetParam();
    const int channel = channelOf(grey.linearBefore);
    // The grey as stored, so that the expectation starts from the same light.
    const double stored = LinearFromSrgb(channel);
    // Rounding to a channel shifts the light a little, so the expected result is scaled by the
    // same ratio. This is exact for brightness, which multiplies light, and close enough for the
    // power curves because the shift is small.
    const double expected = grey.linearAfter * stored / grey.linearBefore;
    const PackedColor adjusted =
        AdjustColor(PackColor(channel, channel, channel, 200), grey.adjustments);
    // In the case that stops at white, the stored grey can hold slightly more light than 0.5,
    // which would lift the expectation above 1.
    const int want = channelOf(std::min(expected, 1.0));
    EXPECT_NEAR(RedOf(adjusted), want, 1);
    EXPECT_EQ(RedOf(adjusted), GreenOf(adjusted));
    EXPECT_EQ(GreenOf(adjusted), BlueOf(adjusted));
    // An alpha of 200 is neither clear nor opaque, so a result that dropped or forced the alpha
    // would show.
    EXPECT_EQ(AlphaOf(adjusted), 200);
}

// Fields that a case doesn't name keep their defaults, so one adjustment acts at a time. Contrast
// works as a power of the ratio to middle grey, with exponent 2 at 1 and one half at -1: with
// middle grey at 0.18, 0.09 is half of it, and a half squared leaves a quarter, 0.045. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Adjustments, AdjustedGrey,
    ::testing::Values(GreyCase{"OneStopBrighterDoublesTheLight", {.brightness = 1}, 0.25, 0.5},
                      GreyCase{"TwoStopsDarkerQuartersIt", {.brightness = -2}, 0.4, 0.1},
                      GreyCase{"BrighterLightStopsAtWhite", {.brightness = 2}, 0.5, 1.0},
                      GreyCase{"ContrastKeepsMiddleGrey", {.contrast = 1}, MiddleGrey, MiddleGrey},
                      GreyCase{"ContrastDarkensBelowMiddleGrey", {.contrast = 1}, 0.09, 0.045},
                      GreyCase{"LessContrastLightensBelowMiddleGrey",
                               {.contrast = -1},
                               0.045,
                               MiddleGrey* std::sqrt(0.25)},
                      GreyCase{"GammaTwoTakesTheRoot", {.gamma = 2}, 0.25, 0.5},
                      GreyCase{"GammaHalfSquares", {.gamma = 0.5}, 0.5, 0.25},
                      GreyCase{"SaturationLeavesGreyAlone", {.saturation = 1}, 0.3, 0.3}),
    [](const ::testing::TestParamInfo<GreyCase>& info) { return std::string(info.param.name); });

// Gamma keeps black and white; contrast keeps black (and middle grey, above), while less
// contrast brings white towards middle grey.
TEST(Adjustments, BlackAndWhiteWhereTheyStay) {
    const PackedColor black = PackColor(0, 0, 0);
    const PackedColor white = PackColor(255, 255, 255);
    // Linear 0 and 1 are unchanged by any positive power, so both ends must match exactly, without
    // a tolerance.
    for (const Adjustments adjustments : {Adjustments{.gamma = 4}, Adjustments{.gamma = 0.25}}) {
        EXPECT_EQ(AdjustColor(black, adjustments), black);
        EXPECT_EQ(AdjustColor(white, adjustments), white);
    }
    for (const Adjustments adjustments : {Adjustments{.contrast = 1}, Adjustments{.contrast = -1},
                                          Adjustments{.contrast = 0.5, .gamma = 2}}) {
        EXPECT_EQ(AdjustColor(black, adjustments), black);
    }
    EXPECT_EQ(AdjustColor(white, {.contrast = 1}), white);
    // White is 1 / MiddleGrey times middle grey; the square root of that ratio, times MiddleGrey,
    // is the light expected here.
    EXPECT_EQ(RedOf(AdjustColor(white, {.contrast = -1})),
              channelOf(MiddleGrey / std::sqrt(MiddleGrey)));
}

TEST(Adjustments, NoSaturationLeavesTheLuminanceAsGrey) {
    const Adjustments grey{.saturation = -1};
    for (const PackedColor color : sampledColors()) {
        const PackedColor adjusted = AdjustColor(color, grey);
        // Assertions that end the test at the first failure keep one mistake from printing a
        // message for thousands of colours.
        ASSERT_EQ(RedOf(adjusted), GreenOf(adjusted));
        ASSERT_EQ(GreenOf(adjusted), BlueOf(adjusted));
        // The weights apply to linear light, not to stored channels, and add up to 1, so a colour
        // that is already grey keeps its light.
        const double luminance = 0.2126 * LinearFromSrgb(RedOf(color)) +
                                 0.7152 * LinearFromSrgb(GreenOf(color)) +
                                 0.0722 * LinearFromSrgb(BlueOf(color));
        ASSERT_NEAR(RedOf(adjusted), channelOf(luminance), 1);
    }
}

// Each adjustment moves every channel one way only as its value rises: brightness and
// gamma never darken, saturation never brings the channels closer together.
TEST(Adjustments, RisingValuesMoveChannelsOneWay) {
    const std::vector<PackedColor> colors = sampledColors();
    for (const PackedColor color : colors) {
        // The distance between the strongest and weakest channel stands for how colourful a pixel
        // is; it is 0 for a grey.
        const auto spread = [](PackedColor c) {
            return std::max({RedOf(c), GreenOf(c), BlueOf(c)}) -
                   std::min({RedOf(c), GreenOf(c), BlueOf(c)});
        };
        const PackedColor darker = AdjustColor(color, {.brightness = -0.5});
        const PackedColor lighter = AdjustColor(color, {.brightness = 0.5});
        // Equality is allowed because black stays black and bright channels can both stop at 255.
        ASSERT_LE(RedOf(darker), RedOf(lighter));
        ASSERT_LE(GreenOf(darker), GreenOf(lighter));
        ASSERT_LE(BlueOf(darker), BlueOf(lighter));
        ASSERT_LE(RedOf(AdjustColor(color, {.gamma = 0.7})),
                  RedOf(AdjustColor(color, {.gamma = 1.4})));
        // The channels are rounded separately, which can narrow the spread by a step even when the
        // saturation rises.
        ASSERT_LE(spread(AdjustColor(color, {.saturation = -0.5})),
                  spread(AdjustColor(color, {.saturation = 0.5})) + 1);
    }
}

} // namespace
} // namespace tessarine::picture
