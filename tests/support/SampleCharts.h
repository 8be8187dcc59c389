#pragma once

// Charts made in code for the chart tests: the startup palettes and a grid of colour
// numbers with broad areas and a few single cells, like a mapped picture has.

#include <cstdint>

#include "chart/ChartDocument.h"
#include "palette/Mapping.h"
#include "palette/PaletteTable.h"

namespace tessarine::chart::testing {

inline palette::PaletteTable StartupPalettes() {
    palette::PaletteTable table;
    palette::FillStartupPalettes(table);
    return table;
}

// Rings around a point off the centre, banded into all fifteen colour numbers, with a
// sprinkle of odd cells.
inline palette::ColorChoiceTable SampleChoices() {
    palette::ColorChoiceTable choices;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int row = 1; row <= palette::PictureSide; ++row) {
            for (int column = 1; column <= palette::PictureSide; ++column) {
                const int dx = column - 11;
                const int dy = row - 19;
                int number = 1 + ((dx * dx + dy * dy) / 40 + p) % palette::ColorsPerPalette;
                if ((row * 31 + column * 17) % 23 == 0) {
                    number = 1 + (number + 6) % palette::ColorsPerPalette;
                }
                choices(p, column, row) = static_cast<std::int16_t>(number);
            }
        }
    }
    return choices;
}

inline ChartDocument SampleDocument(int palette = 7, std::string pictureName = "sample.png") {
    return MakeChartDocument(StartupPalettes(), SampleChoices(), palette, "Closest Color",
                             std::move(pictureName));
}

} // namespace tessarine::chart::testing
