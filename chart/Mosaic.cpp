/*
 * Cuts a picture into square tiles, maps and scores each against the palettes, and turns single
 * tiles into charts. MakeMosaic fills the tiles in parallel, then ChooseTilePalettes sums their
 * scores on one thread and sets each tile's palette. That second step reads only stored scores and
 * rankings, so it can be repeated under another rule. MakeTileChart works from a finished tile and
 * its stored mapping.
 */
#include "chart/Mosaic.h"

#include <charconv>

#include "palette/PaletteWorkers.h"

namespace tessarine::chart {

namespace {

// Whole numbers from the text's start; the position after them, or empty for none.
std::optional<std::size_t> readSide(const std::string& text, std::size_t from, int& side) {
    const char* first = text.data() + from;
    const char* last = text.data() + text.size();
    // from_chars skips no blanks and reports a number too large for int as an error, so " 3" and
    // "99999999999" both give empty. A minus sign is accepted here; the range check in
    // MosaicSizeFromText rejects the result.
    const auto [end, error] = std::from_chars(first, last, side);
    if (error != std::errc() || end == first) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(end - text.data());
}

// The golden ratio's fraction of 2^64, an odd step that spreads neighbouring seeds apart.
constexpr std::uint64_t SeedStep = 0x9E3779B97F4A7C15ull;

} // namespace

std::optional<MosaicSize> MosaicSizeFromText(const std::string& text) {
    MosaicSize size;
    const auto afterColumns = readSide(text, 0, size.columns);
    // Text that ends after the columns stops here, which keeps text[next] below within the string.
    if (!afterColumns || *afterColumns >= text.size()) {
        return std::nullopt;
    }
    std::size_t next = *afterColumns;
    // "x", "X" or the multiplication sign in UTF-8.
    static const std::string times = "\xC3\x97";
    if (text[next] == 'x' || text[next] == 'X') {
        next += 1;
    } else if (text.compare(next, times.size(), times) == 0) {
        next += times.size();
    } else {
        return std::nullopt;
    }
    const auto afterRows = readSide(text, next, size.rows);
    // The rows must end exactly at the end of the text: "3x2" passes, while "3x2a", "3x" and "9x1"
    // do not.
    if (!afterRows || *afterRows != text.size() || !size.IsValid()) {
        return std::nullopt;
    }
    return size;
}

std::string MosaicSizeText(MosaicSize size) {
    return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

int Mosaic::BestCommonPalette() const {
    int best = 1;
    for (int p = 2; p <= palette::PaletteCount; ++p) {
        // The strict comparison keeps the lower palette number when totals are equal.
        if (totalScores[static_cast<std::size_t>(p - 1)] <
            totalScores[static_cast<std::size_t>(best - 1)]) {
            best = p;
        }
    }
    return best;
}

palette::SourcePixels TilePixels(const picture::PixelGrid& picture, int column, int row) {
    palette::SourcePixels pixels{};
    const int left = (column - 1) * TileSide;
    const int top = (row - 1) * TileSide;
    for (int y = 0; y < TileSide; ++y) {
        for (int x = 0; x < TileSide; ++x) {
            const picture::PackedColor colour = picture.At(left + x, top + y);
            // Puts red in the lowest byte: red 1, green 2, blue 3 become 1 + 512 + 196608 =
            // 197121.
            pixels[static_cast<std::size_t>(y * TileSide + x)] = picture::RedOf(colour) +
                                                                 256 * picture::GreenOf(colour) +
                                                                 65536 * picture::BlueOf(colour);
        }
    }
    return pixels;
}

std::uint64_t TileSeed(std::uint64_t seed, int index) {
    // Unsigned arithmetic wraps modulo 2^64, so a large seed is no special case.
    return seed + static_cast<std::uint64_t>(index) * SeedStep;
}

Mosaic MakeMosaic(const palette::PaletteTable& palettes, const picture::PixelGrid& picture,
                  MosaicSize size, const palette::MappingRequest& request, TilePaletteRule rule) {
    Mosaic mosaic;
    mosaic.size = size;
    mosaic.request = request;
    // Sized before the tasks start, because they hold references into the vector that a later
    // growth would invalidate.
    mosaic.tiles.resize(static_cast<std::size_t>(size.TileCount()));
    // Each tile writes only its own entry, so the tiles may run in any order at once.
    palette::ForEachTask(size.TileCount(), [&](int task) {
        // Tasks count from 1. With 3 columns, task 5 has index 4 and lands in column 4 % 3 + 1 =
        // 2, row 4 / 3 + 1 = 2.
        const int index = task - 1;
        MosaicTile& tile = mosaic.tiles[static_cast<std::size_t>(index)];
        tile.column = index % size.columns + 1;
        tile.row = index / size.columns + 1;
        tile.number = index + 1;
        tile.source = TilePixels(picture, tile.column, tile.row);
        palette::MappingRequest tileRequest = request;
        // Only the tile's own copy gets the derived seed; mosaic.request keeps the one passed in.
        tileRequest.seed = TileSeed(request.seed, index);
        tile.mapping = palette::MapPicture(palettes, tile.source, tileRequest);
        tile.scores = palette::ScorePalettes(palettes, tile.source, tile.mapping);
        tile.ranking = palette::RankByScore(tile.scores);
        tile.best = palette::BestPalettes(tile.mapping.PaletteError);
    });
    ChooseTilePalettes(mosaic, rule);
    return mosaic;
}

void ChooseTilePalettes(Mosaic& mosaic, TilePaletteRule rule) {
    mosaic.rule = rule;
    // Cleared first, since a repeated call would otherwise add the scores to the earlier totals.
    mosaic.totalScores.fill(0.0);
    // Summed in reading order, so that the totals do not depend on the threads.
    for (const MosaicTile& tile : mosaic.tiles) {
        for (std::size_t p = 0; p < mosaic.totalScores.size(); ++p) {
            mosaic.totalScores[p] += tile.scores[p].score;
        }
    }
    const int common = mosaic.BestCommonPalette();
    for (MosaicTile& tile : mosaic.tiles) {
        tile.palette = rule == TilePaletteRule::Same ? common : tile.ranking.front();
    }
}

std::string TileName(const MosaicTile& tile) {
    return "Tile " + std::to_string(tile.number) + " (column " + std::to_string(tile.column) +
           ", row " + std::to_string(tile.row) + ")";
}

ChartDocument MakeTileChart(const palette::PaletteTable& palettes, const MosaicTile& tile,
                            const std::string& mappingName, const std::string& pictureName,
                            int palette) {
    // The default 0, like any number outside the palettes, selects the tile's own palette.
    const int charted = palette >= 1 && palette <= palette::PaletteCount ? palette : tile.palette;
    std::string name = TileName(tile);
    if (!pictureName.empty()) {
        name = pictureName + ", " + name;
    }
    return MakeChartDocument(palettes, tile.mapping.ColorChoice, charted, mappingName, name);
}

} // namespace tessarine::chart
