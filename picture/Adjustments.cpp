/*
 * Applies exposure, saturation, contrast and gamma to packed pixels in linear light. Unless the
 * settings are neutral, both entry points build an Adjuster, which works out the factors and
 * powers once for however many pixels follow. It scales and saturates a pixel's channels together,
 * then tones and encodes them one by one.
 */
#include "picture/Adjustments.h"

#include <algorithm>
#include <cmath>

namespace tessarine::picture {

namespace {

// Luminance of linear sRGB.
constexpr double RedWeight = 0.2126;
constexpr double GreenWeight = 0.7152;
constexpr double BlueWeight = 0.0722;

// What one set of adjustments does to every pixel, worked out once.
struct Adjuster {
    // Gamma must not be 0, as its reciprocal is the power.
    explicit Adjuster(const Adjustments& adjustments)
        : exposure(std::exp2(adjustments.brightness)),
          contrastPower(std::exp2(adjustments.contrast)), saturation(1.0 + adjustments.saturation),
          gammaPower(1.0 / adjustments.gamma), withContrast(adjustments.contrast != 0),
          withSaturation(adjustments.saturation != 0), withGamma(adjustments.gamma != 1) {}

    // One channel after the saturation: contrast about middle grey and gamma, folded
    // into one power where both are set.
    [[nodiscard]] double tone(double light) const {
        // Saturation can push a channel below 0, where pow with a fractional power gives NaN: pure
        // blue at saturation 1 has red 0.0722 + (0 - 0.0722) * 2 = -0.0722.
        light = std::clamp(light, 0.0, 1.0);
        if (withContrast) {
            light = MiddleGrey * std::pow(light / MiddleGrey, contrastPower);
            // Contrast above 0 lifts bright light past 1: at contrast 1 the power is 2, and 1.0
            // becomes 0.18 * (1 / 0.18)^2, about 5.56.
            light = std::min(light, 1.0);
        }
        if (withGamma) {
            light = std::pow(light, gammaPower);
        }
        return light;
    }

    [[nodiscard]] PackedColor operator()(PackedColor color) const {
        double red = LinearFromSrgb(RedOf(color)) * exposure;
        double green = LinearFromSrgb(GreenOf(color)) * exposure;
        double blue = LinearFromSrgb(BlueOf(color)) * exposure;
        if (withSaturation) {
            // The channels are not yet clamped here, so light that exposure raised above 1 still
            // counts in the luminance.
            const double luminance = RedWeight * red + GreenWeight * green + BlueWeight * blue;
            red = luminance + (red - luminance) * saturation;
            green = luminance + (green - luminance) * saturation;
            blue = luminance + (blue - luminance) * saturation;
        }
        return PackColor(SrgbFromLinear(static_cast<float>(tone(red))),
                         SrgbFromLinear(static_cast<float>(tone(green))),
                         SrgbFromLinear(static_cast<float>(tone(blue))), AlphaOf(color));
    }

    double exposure;
    double contrastPower;
    double saturation;
    double gammaPower;
    bool withContrast;
    bool withSaturation;
    bool withGamma;
};

} // namespace

PackedColor AdjustColor(PackedColor color, const Adjustments& adjustments) {
    return adjustments.IsNeutral() ? color : Adjuster(adjustments)(color);
}

void AdjustPixels(PackedColor* pixels, std::size_t count, const Adjustments& adjustments) {
    if (adjustments.IsNeutral()) {
        return;
    }
    const Adjuster adjust(adjustments);
    for (std::size_t index = 0; index < count; ++index) {
        pixels[index] = adjust(pixels[index]);
    }
}

} // namespace tessarine::picture
