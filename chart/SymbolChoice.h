#pragma once

#include <array>

#include "palette/ColorDifference.h"
#include "palette/PaletteTable.h"

namespace tessarine::chart {

// The symbols a chart marks its cells with, when it is printed with symbols instead of
// numbers. The set has more shapes than a palette has colours, so that every chart can
// choose; no shape of it is another one turned or mirrored. They are numbered from the
// plainest (a filled circle) to the busiest (a star):
enum class SymbolShape {
    FilledCircle,
    FilledSquare,
    Ring,
    OpenSquare,
    Plus,
    FilledTriangle,
    Bar,
    OpenTriangle,
    RingWithDot,
    Checker,
    DoubleBar,
    SquareWithCross,
    HalfFilledCircle,
    Hourglass,
    Asterisk,
    Heart,
    Star,
};
inline constexpr int SymbolCount = static_cast<int>(SymbolShape::Star) + 1;

// The symbol of a colour: a shape 0..SymbolCount - 1, or Blank for a cell left empty.
inline constexpr int BlankSymbol = -1;

// How unlike two shapes look, 0 for the same shape up to 1 for shapes that share no ink;
// measured on the shapes as printed.
using SymbolDifferences = std::array<std::array<double, SymbolCount>, SymbolCount>;

enum class CommonestColour { Marked, Blank };

// Colour number 1..15 (at index 0..14) -> its symbol. Different colours always get
// different symbols.
struct SymbolAssignment {
    std::array<int, palette::ColorsPerPalette> symbols{};
    bool operator==(const SymbolAssignment&) const = default;

    [[nodiscard]] int SymbolOf(int number) const {
        return symbols[static_cast<std::size_t>(number - 1)];
    }
};

// The symbols of a chart that has counts[k] cells of colour k + 1 in colors[k].
//
// A choice is weighed by two costs, and the chooser keeps the one with the least sum:
// - every colour pays for the busyness of its shape (its place in the set, from 0 for the
//   plainest to SymbolPlainnessWeight for the busiest) in proportion to its count over
//   that of the commonest colour, so the colours that fill most of the chart get the
//   plainest shapes: a star on most of the cells tires the eye more than any other choice;
// - every pair of colours that both appear pays for how alike their shapes are (1 less
//   their difference), weighted by how close the colours lie: SymbolLikenessWeight for
//   the same colour, 1/e of it at SymbolCloseColours units of CIEDE2000 and nearly nothing
//   past 30. So colours that the eye might take for one another get the shapes that
//   differ most, and that counts for more than plainness: two alike shapes on two alike
//   colours are the mistake that spoils a copy.
// Colours with no cells get the shapes left over, plainest first. With
// CommonestColour::Blank, the colour with the most cells (the lowest number among equals)
// is left blank.
//
// A project or a mosaic that wants one symbol per colour in every chart of a palette
// passes the counts summed over those charts and keeps the result.
SymbolAssignment ChooseSymbols(const std::array<int, palette::ColorsPerPalette>& counts,
                               const std::array<palette::Lab, palette::ColorsPerPalette>& colors,
                               const SymbolDifferences& differences, CommonestColour commonest);

inline constexpr double SymbolCloseColours = 10.0;
inline constexpr double SymbolLikenessWeight = 2.0;
inline constexpr double SymbolPlainnessWeight = 3.0;

// The cost above of an assignment, for comparing choices.
double SymbolAssignmentCost(const SymbolAssignment& assignment,
                            const std::array<int, palette::ColorsPerPalette>& counts,
                            const std::array<palette::Lab, palette::ColorsPerPalette>& colors,
                            const SymbolDifferences& differences);

} // namespace tessarine::chart
