#pragma once

#include <array>

#include "platform/ColorValue.h"
#include "platform/RandomGenerator.h"

namespace tessarine::palette {

inline constexpr int PaletteCount = 16;
inline constexpr int ColorsPerPalette = 15;

// Palette number 1..16 x colour number 1..15 -> colour. Indices start at 1.
class PaletteTable {
public:
    RGBValue& operator()(int palette, int colour) { return colors_[index(palette, colour)]; }
    RGBValue operator()(int palette, int colour) const { return colors_[index(palette, colour)]; }
    bool operator==(const PaletteTable&) const = default;

private:
    static constexpr int index(int palette, int colour) {
        return (palette - 1) * ColorsPerPalette + (colour - 1);
    }
    std::array<RGBValue, PaletteCount * ColorsPerPalette> colors_{};
};

// The load fill: the sixteen fixed palettes, set one entry at a time from palette 1
// colour 1 to palette 16 colour 15.
void FillStartupPalettes(PaletteTable& table);

// Reseeds the generator from the clock, draws 240 whole colours palette by palette, and
// reseeds once more.
void RandomPalettes(PaletteTable& table, platform::RandomGenerator& random);

// The draws of RandomPalettes without the reseeds: for palette 1..16 and within it colour
// 1..15, one value u each, and the entry becomes floor(u * 2^24).
void DrawRandomPalettes(PaletteTable& table, platform::UniformSource& random);

} // namespace tessarine::palette
