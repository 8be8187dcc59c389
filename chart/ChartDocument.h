#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "chart/CopyPlan.h"
#include "chart/SymbolChoice.h"
#include "palette/Mapping.h"
#include "palette/PaletteTable.h"
#include "platform/ColorValue.h"

namespace tessarine::chart {

inline constexpr int GridSide = palette::PictureSide;
inline constexpr int GridCells = GridSide * GridSide;

// One colour of the legend: its number, its value, how many cells use it, and the other
// numbers of the palette that hold exactly the same colour (its twins; usually none).
struct LegendEntry {
    int number = 0;
    RGBValue color = 0;
    int count = 0;
    std::vector<int> twins;
};

// What a chart says about where it comes from: "Palette 7/16", the mapping that made it,
// and the picture's file name (empty for the built-in picture).
struct ChartCaption {
    int palette = 0;
    std::string mappingName;
    std::string pictureName;

    // "Palette 7/16".
    [[nodiscard]] std::string PaletteText() const;
    // The picture's file name, or "built-in picture".
    [[nodiscard]] std::string PictureText() const;
    // "Palette 7/16 · Closest Color · photo.jpg", the parts that are set.
    [[nodiscard]] std::string Text() const;
};

// A chart of one palette as it leaves the screen: the grid of colour numbers, the legend,
// the caption and the copy plan. It is made from the mapping's results alone and knows
// nothing of windows or files.
struct ChartDocument {
    // Colour number 1..15 of every cell, row-major from the top left: index (row - 1) * 32
    // + (column - 1).
    std::array<int, GridCells> numbers{};
    // Colour 1..15 of the palette at index 0..14.
    std::array<RGBValue, palette::ColorsPerPalette> colors{};
    // Legend entries for colour 1..15 at index 0..14, all fifteen whether used or not.
    std::array<LegendEntry, palette::ColorsPerPalette> legend{};
    ChartCaption caption;
    CopyPlan plan;
    // Cells marked as copied (index as for `numbers`), which a page shows struck through;
    // none unless whoever writes the chart asks for them.
    std::bitset<GridCells> copied{};
    // The symbols of its colours when printed with symbols, where the caller fixed them (so
    // that a colour keeps its symbol in every chart of a palette in a project); empty: each
    // chart chooses its own.
    std::optional<SymbolAssignment> symbols;

    // Row and column 1..32.
    [[nodiscard]] int NumberAt(int row, int column) const {
        return numbers[static_cast<std::size_t>((row - 1) * GridSide + (column - 1))];
    }
    [[nodiscard]] RGBValue ColorOf(int number) const {
        return colors[static_cast<std::size_t>(number - 1)];
    }
    [[nodiscard]] const LegendEntry& Entry(int number) const {
        return legend[static_cast<std::size_t>(number - 1)];
    }
};

// The document of `palette` (1..16) from the palette table and the mapping's choices.
// Choices outside 1..15 cannot come from a mapping; they are charted as colour 1 so that
// every cell still has a colour and the counts still add up to 1024.
ChartDocument MakeChartDocument(const palette::PaletteTable& palettes,
                                const palette::ColorChoiceTable& choices, int palette,
                                std::string mappingName, std::string pictureName);

// The same from a grid of numbers and the fifteen colours alone.
ChartDocument MakeChartDocument(const std::array<int, GridCells>& numbers,
                                const std::array<RGBValue, palette::ColorsPerPalette>& colors,
                                ChartCaption caption);

// "#RRGGBB" of an RGBValue (red in the low byte).
std::string HexText(RGBValue color);

} // namespace tessarine::chart
