/*
 * Checks that reducing a picture from bands of rows gives the same pixels as mapping it whole. The
 * whole-picture functions supply the expected grid; an AreaReducer then gets the same pixels from
 * the top down and writes into a second grid, which is compared exactly. Other tests cover where
 * the reducer stops needing rows and the shortcut for rows of a single colour. Noise is used as
 * input so that misplaced or wrongly weighted rows are unlikely to go unnoticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "picture/AreaReducer.h"
#include "picture/Resample.h"

using namespace tessarine::picture;

namespace {

constexpr PackedColor Back = PackColor(10, 200, 30);

std::vector<PackedColor> noise(int width, int height, bool transparent) {
    std::vector<PackedColor> pixels(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
    // The fixed seed makes a failure repeatable from run to run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> channel(0, 255);
    for (PackedColor& pixel : pixels) {
        pixel = PackColor(channel(random), channel(random), channel(random),
                          transparent ? channel(random) : 255);
    }
    return pixels;
}

// One mapping to try: the area is in source pixels and may start at a fraction, while the target
// is a rectangle inside the square result grid. With keepAlpha the noise gets varied alpha and no
// back colour is used.
struct BandCase {
    const char* name;
    int width;
    int height;
    SourceArea area;
    TargetRect target;
    bool keepAlpha;
};

class AreaReducerBands : public ::testing::TestWithParam<BandCase> {};

// However the rows are cut into bands, the result is the whole-picture mapping's, bit for
// bit.
TEST_P(AreaReducerBands, AnyBandsGiveTheWholePictureResult) {
    const BandCase& c = GetParam();
    const std::vector<PackedColor> pixels = noise(c.width, c.height, c.keepAlpha);
    const PixelView whole{pixels.data(), c.width, c.height, c.width};
    const auto emptyGrid = [] {
        // Both grids start with the same unusual colour, so a pixel outside the target that only
        // one of the two paths writes would show up as a difference.
        return PixelGrid{FittedSide, FittedSide,
                         std::vector<PackedColor>(FittedSide * FittedSide, 0xFF123456u)};
    };
    PixelGrid expected = emptyGrid();
    if (c.keepAlpha) {
        ResampleAreaKeepingAlpha(whole, c.area, c.target, expected);
    } else {
        ResampleArea(whole, c.area, Back, c.target, expected);
    }
    // Bands of one row, bands that don't line up with the target rows, and the whole picture at
    // once.
    for (const int band : {1, 3, 16, c.height}) {
        // The reducer writes into this grid while rows are added, so the grid is made first and
        // must outlive it.
        PixelGrid result = emptyGrid();
        AreaReducer reducer =
            c.keepAlpha
                ? AreaReducer::KeepingAlpha(c.width, c.height, c.area, c.target, result)
                : AreaReducer::OverBackColor(c.width, c.height, c.area, Back, c.target, result);
        for (int top = 0; top < c.height; top += band) {
            // The last band may be shorter: 203 rows in bands of 16 make twelve full bands and one
            // of 11.
            const int rows = std::min(band, c.height - top);
            reducer.AddRows(top, {whole.Row(top), c.width, rows, c.width});
        }
        EXPECT_TRUE(reducer.Done());
        // An end row past the picture would make a caller wait for rows that don't exist.
        EXPECT_LE(reducer.EndRow(), c.height);
        EXPECT_EQ(result.pixels, expected.pixels) << "bands of " << band;
    }
}

// The cases include ratios that don't divide evenly, such as 301 columns into 32, about 9.4 each.
// An area starting at 50.5 and 200 wide ends at 250.5, so it cuts through a pixel on both sides.
// The 400 by 100 picture becomes 32 by 8, placed 12 rows down to centre it in 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, AreaReducerBands,
    ::testing::Values(BandCase{"Reduction", 301, 203, {0, 0, 301, 203}, {0, 0, 32, 32}, false},
                      BandCase{"SquareInsideWithFractionalEdges",
                               300,
                               200,
                               {50.5, 0, 200, 200},
                               {0, 0, 32, 32},
                               false},
                      BandCase{
                          "FitInsideTheBox", 400, 100, {0, 0, 400, 100}, {0, 12, 32, 8}, false},
                      BandCase{"Enlargement", 5, 3, {0, 0, 5, 3}, {1, 9, 30, 18}, false},
                      BandCase{"KeepingAlpha", 97, 150, {0, 0, 97, 150}, {0, 0, 21, 32}, true}),
    [](const auto& info) { return info.param.name; });

TEST(AreaReducer, StopsNeedingRowsBelowTheArea) {
    const std::vector<PackedColor> pixels = noise(64, 200, false);
    PixelGrid result{FittedSide, FittedSide, std::vector<PackedColor>(FittedSide * FittedSide)};
    AreaReducer reducer =
        AreaReducer::OverBackColor(64, 200, {0, 10, 64, 64}, Back, {0, 0, 32, 32}, result);
    // The area starts at row 10 and is 64 high, so row 74 is the first one not needed. The rows
    // above the area are still handed over, as the count starts at the picture's top.
    EXPECT_EQ(reducer.EndRow(), 74);
    reducer.AddRows(0, {pixels.data(), 64, 74, 64});
    EXPECT_TRUE(reducer.Done());
}

} // namespace

namespace {

TEST(AreaReducer, UniformRowsAreRowsOfThatPixel) {
    // The top of a picture, then grey to the bottom, as a short file leaves it.
    constexpr int Width = 90;
    constexpr int Height = 70;
    // The noise ends inside a target row: 70 rows into 32 is 2.1875 each, so target row 10 spans
    // 21.875 to 24.0625 and mixes noise with grey.
    constexpr int Read = 23;
    constexpr PackedColor Grey = PackColor(128, 128, 128);
    std::vector<PackedColor> pixels = noise(Width, Height, false);
    std::fill(pixels.begin() + Read * Width, pixels.end(), Grey);
    const auto grid = [] {
        return PixelGrid{FittedSide, FittedSide, std::vector<PackedColor>(FittedSide * FittedSide)};
    };
    const SourceArea area{10, 0, 70, 70};
    PixelGrid expected = grid();
    ResampleArea({pixels.data(), Width, Height, Width}, area, Back, {0, 0, 32, 32}, expected);
    PixelGrid result = grid();
    AreaReducer reducer =
        AreaReducer::OverBackColor(Width, Height, area, Back, {0, 0, 32, 32}, result);
    reducer.AddRows(0, {pixels.data(), Width, Read, Width});
    // Continues exactly where AddRows stopped, with 47 rows given as one colour instead of pixels;
    // the result must still equal the one from the filled picture.
    reducer.AddUniformRows(Read, Height - Read, Grey);
    EXPECT_TRUE(reducer.Done());
    EXPECT_EQ(result.pixels, expected.pixels);
}

} // namespace
