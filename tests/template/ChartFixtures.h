#pragma once

#include "palette/Mapping.h"
#include "palette/PaletteTable.h"

namespace tessarine::chart::testing {

// Palette 5 colour 1 is (245, 2, 7), whose number colour is known; every other colour
// is distinct from it and from each other.
inline constexpr RGBValue KnownColor = 459509;
inline constexpr RGBValue KnownNumberColor = 7038553;

inline palette::PaletteTable MakePalettes() {
    palette::PaletteTable table;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            table(p, k) = (p * 16 + k) * 0x010307 % 0x1000000;
        }
    }
    table(5, 1) = KnownColor;
    return table;
}

// A mapping's result in which every palette uses all fifteen colours in a pattern of its
// own.
inline palette::ColorChoiceTable MakeChoices() {
    palette::ColorChoiceTable choices;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int row = 1; row <= palette::PictureSide; ++row) {
            for (int column = 1; column <= palette::PictureSide; ++column) {
                choices(p, column, row) =
                    static_cast<std::int16_t>(1 + (column + 2 * row + p) % 15);
            }
        }
    }
    return choices;
}

} // namespace tessarine::chart::testing
