/*
 * Builds a chart document from a grid of colour numbers and the fifteen colours of a palette, and
 * words its caption and colour values. The overload taking tables only extracts one palette's
 * cells and colours; the overload taking arrays does the building. It brings the numbers into
 * range first, because the legend counts and the copy plan are both made from the corrected grid.
 */
#include "chart/ChartDocument.h"

#include <cstdint>
#include <cstdio>

namespace tessarine::chart {

std::string ChartCaption::PaletteText() const {
    // Before "::" the name can only mean the namespace, so the field of the same name does not get
    // in the way.
    return "Palette " + std::to_string(palette) + "/" + std::to_string(palette::PaletteCount);
}

std::string ChartCaption::PictureText() const {
    return pictureName.empty() ? std::string("built-in picture") : pictureName;
}

std::string ChartCaption::Text() const {
    std::string text = PaletteText();
    // Without a mapping name its separator goes too, which leaves palette and picture side by
    // side.
    if (!mappingName.empty()) {
        text += " \u00B7 " + mappingName;
    }
    text += " \u00B7 " + PictureText();
    return text;
}

std::string HexText(RGBValue color) {
    const auto packed = static_cast<std::uint32_t>(color);
    // Exactly seven characters and the closing zero. The masks drop anything above 24 bits:
    // 16711680 (0xFF0000) has only its high byte set and gives "#0000FF".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", packed & 0xFFu, (packed >> 8) & 0xFFu,
                  (packed >> 16) & 0xFFu);
    return text;
}

ChartDocument MakeChartDocument(const std::array<int, GridCells>& numbers,
                                const std::array<RGBValue, palette::ColorsPerPalette>& colors,
                                ChartCaption caption) {
    ChartDocument document;
    document.colors = colors;
    document.caption = std::move(caption);
    for (std::size_t cell = 0; cell < numbers.size(); ++cell) {
        const int number = numbers[cell];
        document.numbers[cell] = number >= 1 && number <= palette::ColorsPerPalette ? number : 1;
    }
    for (int number = 1; number <= palette::ColorsPerPalette; ++number) {
        LegendEntry& entry = document.legend[static_cast<std::size_t>(number - 1)];
        entry.number = number;
        entry.color = document.ColorOf(number);
        // Compares against all fifteen numbers, used or not, so twins come out in rising order and
        // each names the other.
        for (int other = 1; other <= palette::ColorsPerPalette; ++other) {
            if (other != number && document.ColorOf(other) == entry.color) {
                entry.twins.push_back(other);
            }
        }
    }
    // Counts the corrected grid, not the argument: number - 1 is an index here, and a stray 0 or
    // 16 would fall outside the legend.
    for (const int number : document.numbers) {
        ++document.legend[static_cast<std::size_t>(number - 1)].count;
    }
    document.plan = MakeCopyPlan(document.numbers, document.colors);
    return document;
}

ChartDocument MakeChartDocument(const palette::PaletteTable& palettes,
                                const palette::ColorChoiceTable& choices, int palette,
                                std::string mappingName, std::string pictureName) {
    std::array<int, GridCells> numbers{};
    std::array<RGBValue, palette::ColorsPerPalette> colors{};
    // For a palette out of range both arrays stay zero. The other overload then charts every cell
    // as colour 1 with value 0, while the caption keeps the number it was given.
    if (palette >= 1 && palette <= palette::PaletteCount) {
        for (int row = 1; row <= GridSide; ++row) {
            for (int column = 1; column <= GridSide; ++column) {
                numbers[static_cast<std::size_t>((row - 1) * GridSide + column - 1)] =
                    choices(palette, column, row);
            }
        }
        for (int number = 1; number <= palette::ColorsPerPalette; ++number) {
            colors[static_cast<std::size_t>(number - 1)] = palettes(palette, number);
        }
    }
    return MakeChartDocument(numbers, colors,
                             ChartCaption{.palette = palette,
                                          .mappingName = std::move(mappingName),
                                          .pictureName = std::move(pictureName)});
}

} // namespace tessarine::chart
