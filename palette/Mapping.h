#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "palette/PaletteTable.h"
#include "platform/PixelSurface.h"
#include "platform/RandomGenerator.h"

namespace tessarine::palette {

inline constexpr int PictureSide = 32;

// Palette 1..16 x column 1..32 x row 1..32 -> colour number 1..15 of that palette.
class ColorChoiceTable {
public:
    std::int16_t& operator()(int palette, int column, int row) {
        return choices_[index(palette, column, row)];
    }
    std::int16_t operator()(int palette, int column, int row) const {
        return choices_[index(palette, column, row)];
    }
    bool operator==(const ColorChoiceTable&) const = default;

    // The 1024 choices of one palette, row by row from the top left.
    [[nodiscard]] std::span<const std::int16_t, PictureSide * PictureSide>
    Palette(int palette) const {
        return std::span<const std::int16_t, PictureSide * PictureSide>(
            choices_.data() + index(palette, 1, 1), PictureSide * PictureSide);
    }
    [[nodiscard]] std::span<std::int16_t, PictureSide * PictureSide> Palette(int palette) {
        return std::span<std::int16_t, PictureSide * PictureSide>(
            choices_.data() + index(palette, 1, 1), PictureSide * PictureSide);
    }

private:
    static constexpr int index(int palette, int column, int row) {
        return ((palette - 1) * PictureSide + (row - 1)) * PictureSide + (column - 1);
    }
    std::array<std::int16_t, PaletteCount * PictureSide * PictureSide> choices_{};
};

// Palette 1..16 -> the square root of the summed squared distances of its choices.
class PaletteErrorList {
public:
    double& operator()(int palette) { return errors_[palette - 1]; }
    double operator()(int palette) const { return errors_[palette - 1]; }
    bool operator==(const PaletteErrorList&) const = default;

private:
    std::array<double, PaletteCount> errors_{};
};

// What one run of a mapping produces: the choice of every pixel in every palette and the
// error of every palette.
struct MappingResult {
    ColorChoiceTable ColorChoice;
    PaletteErrorList PaletteError;
};

// The sixteen preview surfaces, palette 1 first.
using PreviewSurfaces = std::span<platform::PixelSurface* const, PaletteCount>;

// Nearest colour. Reads the source anew for every palette, draws each preview and
// refreshes it as soon as its palette is done.
MappingResult MapClosest(const PaletteTable& palettes, const platform::PixelSurface& source,
                         PreviewSurfaces previews);

// Nearest or second nearest, drawn at random: one draw per palette and pixel, in the
// order palette, row, column.
MappingResult MapSemiRandom(const PaletteTable& palettes, const platform::PixelSurface& source,
                            PreviewSurfaces previews, platform::UniformSource& random);

// d * d * d * d * d, multiplied in a fixed order so that every caller gets the same bits.
double FifthPower(double distance);

// The semi-random decision for one pixel, with u widened to double: true keeps the nearest
// colour, exactly when (best^5 + second^5) * u > best^5. When both distances are 0 the
// product is 0 and the second nearest is taken.
bool KeepsNearest(double bestDistance, double secondDistance, float u);

} // namespace tessarine::palette
