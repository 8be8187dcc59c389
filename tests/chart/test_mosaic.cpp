/*
 * Checks that splitting a picture into tiles gives each tile the same mapping, scores, ranking and
 * chart as its own pixels would get if mapped alone. Small pictures built in memory go through
 * MakeMosaic, while the expected values come from cutting out the same pixels by hand and calling
 * the palette functions directly. Further tests cover how tile seeds are derived, how the two
 * palette rules choose from the stored scores, and which size texts are read or refused. Columns,
 * rows, tile numbers and palette numbers count from one here, but vector positions and the index
 * given to TileSeed count from zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "chart/Mosaic.h"
#include "palette/Mappings.h"
#include "palette/Score.h"
#include "tests/support/SampleCharts.h"

using namespace tessarine;
using namespace tessarine::chart;
using tessarine::picture::PackColor;
using tessarine::picture::PixelGrid;

namespace {

// A picture of columns x rows tiles: every tile a different hue running into noise, so
// that a tile read from the wrong place or mapped with the wrong pixels shows.
PixelGrid tiledPicture(MosaicSize size, unsigned seed) {
    PixelGrid grid;
    grid.width = size.columns * TileSide;
    grid.height = size.rows * TileSide;
    grid.pixels.resize(static_cast<std::size_t>(grid.width * grid.height));
    std::mt19937 random(seed);
    // The jitter can push a base past either end of the channel range, so the sum is clamped: 250
    // + 40 gives 255, not 290.
    std::uniform_int_distribution<int> jitter(-40, 40);
    auto channel = [&](int base) { return std::clamp(base + jitter(random), 0, 255); };
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            // Tiles count from zero along each row. In a picture three tiles wide, pixel (70, 40)
            // lies in tile 1 * 3 + 2 = 5, whose red base is 5 * 97 % 256 = 229.
            const int tile = (y / TileSide) * size.columns + x / TileSide;
            // C++ leaves the order of the three channel calls open, so the noise may differ
            // between compilers. Tests should compare with this grid, not with colours written out
            // by hand.
            grid.pixels[static_cast<std::size_t>(y * grid.width + x)] =
                PackColor(channel((tile * 97) % 256), channel((tile * 53 + x) % 256),
                          channel((tile * 31 + y * 3) % 256));
        }
    }
    return grid;
}

// The tile's 32 x 32 pixels read straight from the picture.
palette::SourcePixels cutOut(const PixelGrid& grid, int column, int row) {
    palette::SourcePixels pixels{};
    for (int y = 0; y < TileSide; ++y) {
        for (int x = 0; x < TileSide; ++x) {
            // The tile is counted from one but At from zero, so column 2 starts at x = 32.
            const auto colour = grid.At((column - 1) * TileSide + x, (row - 1) * TileSide + y);
            // The channel order is reversed on the way: the picture holds red in bits 16 to 23,
            // the mapping's pixels hold it in the lowest byte. 0x112233 becomes 0x332211.
            pixels[static_cast<std::size_t>(y * TileSide + x)] =
                static_cast<RGBValue>((colour >> 16) & 0xFF) +
                256 * static_cast<RGBValue>((colour >> 8) & 0xFF) +
                65536 * static_cast<RGBValue>(colour & 0xFF);
        }
    }
    return pixels;
}

// One mapping setup to run. The name becomes part of the test's name, so it must be unique and
// hold only letters and digits.
struct RequestCase {
    const char* name;
    MosaicSize size;
    palette::MappingRequest request;
};

class MosaicTiles : public ::testing::TestWithParam<RequestCase> {};

TEST_P(MosaicTiles, EveryTileIsTheMappingOfItsPartOfThePicture) {
    const RequestCase& c = GetParam();
    const auto palettes = chart::testing::StartupPalettes();
    const PixelGrid picture = tiledPicture(c.size, 11);
    const Mosaic mosaic = MakeMosaic(palettes, picture, c.size, c.request, TilePaletteRule::Each);

    // Stops the test here if the count is off, since the loops below index the vector for every
    // column and row.
    ASSERT_EQ(mosaic.tiles.size(), static_cast<std::size_t>(c.size.TileCount()));
    int index = 0;
    for (int row = 1; row <= c.size.rows; ++row) {
        for (int column = 1; column <= c.size.columns; ++column, ++index) {
            SCOPED_TRACE(std::to_string(column) + ", " + std::to_string(row));
            const MosaicTile& tile = mosaic.Tile(column, row);
            // Comparing addresses shows that Tile refers to the stored element itself and that
            // tiles are stored row by row.
            EXPECT_EQ(&tile, &mosaic.tiles[static_cast<std::size_t>(index)]);
            EXPECT_EQ(tile.column, column);
            EXPECT_EQ(tile.row, row);
            EXPECT_EQ(tile.number, index + 1);
            const palette::SourcePixels part = cutOut(picture, column, row);
            ASSERT_EQ(tile.source, part);
            palette::MappingRequest alone = c.request;
            // The tile's own seed has to be put in before mapping alone, or a method that draws
            // random numbers could choose other colours than the mosaic did.
            alone.seed = TileSeed(c.request.seed, index);
            const palette::MappingResult expected = palette::MapPicture(palettes, part, alone);
            ASSERT_TRUE(tile.mapping.ColorChoice == expected.ColorChoice);
            ASSERT_TRUE(tile.mapping.PaletteError == expected.PaletteError);
            const auto scores = palette::ScorePalettes(palettes, part, expected);
            for (std::size_t p = 0; p < scores.size(); ++p) {
                // Exact equality is meant: both sides come from the same calculation on the same
                // input, so no tolerance is needed.
                EXPECT_EQ(tile.scores[p].score, scores[p].score);
            }
            EXPECT_EQ(tile.ranking, palette::RankByScore(scores));
            // The best and second palettes come from the mapping errors, whereas the ranking above
            // comes from the scores, so the two need not agree.
            const auto best = palette::BestPalettes(expected.PaletteError);
            EXPECT_EQ(tile.best.best, best.best);
            EXPECT_EQ(tile.best.second, best.second);

            // The tile's chart is that palette's chart of the part.
            const ChartDocument chart = MakeTileChart(palettes, tile, "Closest Color", "a.png");
            EXPECT_EQ(chart.caption.palette, tile.palette);
            // In a mosaic of 3 by 2, column 2 of row 2 has index 4 and is captioned "a.png, Tile 5
            // (column 2, row 2)".
            EXPECT_EQ(chart.caption.pictureName, "a.png, Tile " + std::to_string(index + 1) +
                                                     " (column " + std::to_string(column) +
                                                     ", row " + std::to_string(row) + ")");
            for (int y = 1; y <= TileSide; ++y) {
                for (int x = 1; x <= TileSide; ++x) {
                    // The argument orders differ: NumberAt takes the row first, ColorChoice takes
                    // the palette, then the column, then the row.
                    ASSERT_EQ(chart.NumberAt(y, x), expected.ColorChoice(tile.palette, x, y));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mosaic, MosaicTiles,
                         ::testing::Values(RequestCase{"OneTileClosest", {1, 1}, {}},
                                           RequestCase{"ThreeByTwoClosest", {3, 2}, {}},
                                           RequestCase{"TwoByThreeSpeckleOklab",
                                                       {2, 3},
                                                       {.method = palette::Method::Speckle,
                                                        .metric = palette::Metric::Oklab,
                                                        .seed = 7}},
                                           RequestCase{"FourByOneFloydSteinbergCiede2000",
                                                       {4, 1},
                                                       {.method = palette::Method::FloydSteinberg,
                                                        .metric = palette::Metric::Ciede2000}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mosaic, FirstTileKeepsTheSeedAndTheOthersDrawTheirOwn) {
    // Index 0 returns the seed unchanged, so a mosaic of one tile maps just as the plain picture
    // does with that seed.
    EXPECT_EQ(TileSeed(42, 0), 42u);
    std::set<std::uint64_t> seeds;
    for (int index = 0; index < LargestMosaicSide * LargestMosaicSide; ++index) {
        seeds.insert(TileSeed(42, index));
    }
    // The set drops duplicates, so a single clash among the 8 * 8 seeds would leave 63.
    EXPECT_EQ(seeds.size(), 64u);
}

// A grey tile beside a strongly coloured one: their own best palettes differ, so the two
// rules give different answers.
PixelGrid greyBesideRed() {
    PixelGrid grid;
    grid.width = 2 * TileSide;
    grid.height = TileSide;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const int shade = 40 + 5 * y;
            // Pixels are appended row by row, so each row runs through the grey tile and then the
            // red one. The shades go from 40 to 195 and stay within a byte.
            grid.pixels.push_back(x < TileSide ? PackColor(shade, shade, shade)
                                               : PackColor(230, 10 + 2 * y, 20));
        }
    }
    return grid;
}

TEST(Mosaic, EachTileTakesItsOwnBestPaletteByTheScore) {
    const auto palettes = chart::testing::StartupPalettes();
    const Mosaic mosaic = MakeMosaic(palettes, greyBesideRed(), {2, 1}, {}, TilePaletteRule::Each);
    for (const MosaicTile& tile : mosaic.tiles) {
        // min_element returns the first of equal scores, so a tie goes to the lower palette
        // number. Position 0 is palette 1.
        const auto least = std::ranges::min_element(
            tile.scores, {}, [](const palette::PaletteScore& score) { return score.score; });
        EXPECT_EQ(tile.palette, 1 + static_cast<int>(least - tile.scores.begin()));
    }
    // Keeps the picture useful: if both tiles preferred one palette, the two rules could not be
    // told apart.
    EXPECT_NE(mosaic.Tile(1, 1).palette, mosaic.Tile(2, 1).palette);
}

TEST(Mosaic, SameRuleTakesThePaletteWithTheLeastTotalScore) {
    const auto palettes = chart::testing::StartupPalettes();
    Mosaic mosaic = MakeMosaic(palettes, greyBesideRed(), {2, 1}, {}, TilePaletteRule::Same);
    int least = 1;
    double leastTotal = 0;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        double total = 0;
        for (const MosaicTile& tile : mosaic.tiles) {
            total += tile.scores[static_cast<std::size_t>(p - 1)].score;
        }
        // Allows for rounding, as the total may have been added up in another order.
        EXPECT_DOUBLE_EQ(mosaic.totalScores[static_cast<std::size_t>(p - 1)], total);
        // The first palette is taken unconditionally because leastTotal starts at 0, which no
        // positive total would undercut. The strict comparison leaves a tie with the lower number.
        if (p == 1 || total < leastTotal) {
            least = p;
            leastTotal = total;
        }
    }
    for (const MosaicTile& tile : mosaic.tiles) {
        EXPECT_EQ(tile.palette, least);
    }

    // Choosing again under the other rule maps nothing anew and gives what mapping under it
    // gives.
    const Mosaic each = MakeMosaic(palettes, greyBesideRed(), {2, 1}, {}, TilePaletteRule::Each);
    // Changes the mosaic in place, both the tiles' palettes and the recorded rule, which is why it
    // is not const here.
    ChooseTilePalettes(mosaic, TilePaletteRule::Each);
    for (std::size_t t = 0; t < mosaic.tiles.size(); ++t) {
        EXPECT_EQ(mosaic.tiles[t].palette, each.tiles[t].palette);
    }
    EXPECT_EQ(mosaic.rule, TilePaletteRule::Each);
}

// A text and the size it should give; nullopt means the text must be refused.
struct SizeTextCase {
    const char* text;
    std::optional<MosaicSize> size;
};

class MosaicSizeText : public ::testing::TestWithParam<SizeTextCase> {};

TEST_P(MosaicSizeText, ReadsWidthByHeightWithinOneToEight) {
    const SizeTextCase& c = GetParam();
    EXPECT_EQ(MosaicSizeFromText(c.text), c.size) << c.text;
}

// The accepted separators are x, X and the multiplication sign in UTF-8. That literal is split
// because a hex escape would otherwise take in the digit after it. The refused texts cover missing
// sides, spaces, leftover text, signs, fractions, and values just outside the range, 0 and 9.
INSTANTIATE_TEST_SUITE_P(
    Mosaic, MosaicSizeText,
    ::testing::Values(SizeTextCase{"3x2", MosaicSize{3, 2}}, SizeTextCase{"8X8", MosaicSize{8, 8}},
                      SizeTextCase{"1\xC3\x97"
                                   "1",
                                   MosaicSize{1, 1}},
                      SizeTextCase{"", std::nullopt}, SizeTextCase{"3", std::nullopt},
                      SizeTextCase{"3x", std::nullopt}, SizeTextCase{"x2", std::nullopt},
                      SizeTextCase{"3 x 2", std::nullopt}, SizeTextCase{"3x2x1", std::nullopt},
                      SizeTextCase{"0x2", std::nullopt}, SizeTextCase{"9x1", std::nullopt},
                      SizeTextCase{"2x-1", std::nullopt}, SizeTextCase{"2.5x2", std::nullopt}));

} // namespace
