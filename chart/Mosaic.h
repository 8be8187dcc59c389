#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/ChartDocument.h"
#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "palette/Recommendation.h"
#include "palette/Score.h"
#include "picture/Resample.h"

namespace tessarine::chart {

// The side of one tile in pixels and cells: every tile is a chart of its own.
inline constexpr int TileSide = GridSide;
// A mosaic has 1..8 tiles across and 1..8 down.
inline constexpr int SmallestMosaicSide = 1;
inline constexpr int LargestMosaicSide = 8;

// How many tiles across (columns) and down (rows).
struct MosaicSize {
    int columns = 1;
    int rows = 1;

    [[nodiscard]] int TileCount() const { return columns * rows; }
    // The picture a mosaic of this size is made from, in pixels.
    [[nodiscard]] picture::BoxSize PictureSize() const {
        return {columns * TileSide, rows * TileSide};
    }
    [[nodiscard]] bool IsValid() const {
        return columns >= SmallestMosaicSide && columns <= LargestMosaicSide &&
               rows >= SmallestMosaicSide && rows <= LargestMosaicSide;
    }
    bool operator==(const MosaicSize&) const = default;
};

// Reads "WxH" (also with a capital X or the multiplication sign), such as "3x2". Empty for
// anything else, including sizes outside 1..8.
std::optional<MosaicSize> MosaicSizeFromText(const std::string& text);
// "3 x 2".
std::string MosaicSizeText(MosaicSize size);

// How the tiles get their palettes:
// - Each: every tile its own best palette by the score;
// - Same: one palette for all tiles, the one whose scores summed over the tiles are least.
enum class TilePaletteRule { Each, Same };

// One tile of a mosaic: where it lies, its 32 x 32 part of the picture, the mapping of
// that part onto all sixteen palettes and the palettes' scores.
struct MosaicTile {
    int column = 1; // from 1, left to right
    int row = 1;    // from 1, top to bottom
    int number = 1; // in reading order from 1, as the overview numbers the tiles
    palette::SourcePixels source{};
    palette::MappingResult mapping;
    std::array<palette::PaletteScore, palette::PaletteCount> scores{};
    // Palette numbers from the best score to the worst.
    std::array<int, palette::PaletteCount> ranking{};
    // The two palettes with the least error, as a single chart names them.
    palette::PalettePair best;
    // The palette the rule chose for this tile.
    int palette = 1;
};

// A picture made into columns x rows charts of 32 x 32.
struct Mosaic {
    MosaicSize size;
    TilePaletteRule rule = TilePaletteRule::Each;
    palette::MappingRequest request;
    // Every tile in reading order: row 1 left to right, then row 2, ...
    std::vector<MosaicTile> tiles;
    // Palette 1..16 at index 0..15: its scores summed over all tiles.
    std::array<double, palette::PaletteCount> totalScores{};

    // Column and row from 1.
    [[nodiscard]] const MosaicTile& Tile(int column, int row) const {
        return tiles[static_cast<std::size_t>((row - 1) * size.columns + (column - 1))];
    }
    // The palette with the least total score; among equal totals the lowest number.
    [[nodiscard]] int BestCommonPalette() const;
};

// The 32 x 32 part of a picture of 32 * columns x 32 * rows pixels (0xAARRGGBB, alpha
// ignored) at tile column, row (from 1), in RGBValue layout, row-major.
palette::SourcePixels TilePixels(const picture::PixelGrid& picture, int column, int row);

// The seed a speckled mapping of the tile in reading position index (from 0) draws from:
// the first tile keeps the request's seed, so a mosaic of one tile maps as a single chart
// does; the others step on from it, so that flat areas do not repeat one pattern of
// speckles in every tile.
std::uint64_t TileSeed(std::uint64_t seed, int index);

// Splits the picture (which must be size.PictureSize()) into tiles, maps every tile onto
// all sixteen palettes, scores them and chooses the tiles' palettes by the rule. Tiles are
// worked on at once on the available cores; the result does not depend on their order.
Mosaic MakeMosaic(const palette::PaletteTable& palettes, const picture::PixelGrid& picture,
                  MosaicSize size, const palette::MappingRequest& request, TilePaletteRule rule);

// Chooses every tile's palette again under another rule; nothing is mapped anew.
void ChooseTilePalettes(Mosaic& mosaic, TilePaletteRule rule);

// "Tile 5 (column 2, row 2)": the name of a tile on pages and in captions, with the number
// the overview gives it.
std::string TileName(const MosaicTile& tile);

// The chart of a tile in its chosen palette (or another one, 1..16, when given); the
// caption's picture name says which tile of which picture it is.
ChartDocument MakeTileChart(const palette::PaletteTable& palettes, const MosaicTile& tile,
                            const std::string& mappingName, const std::string& pictureName,
                            int palette = 0);

} // namespace tessarine::chart
