// Every nearest-colour search of the mappings against the plain one-colour-after-another
// search, over many colours and every palette: the same colour numbers and the same
// differences, bit for bit, ties and twins included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "palette/Color.h"
#include "palette/NearestColor.h"
#include "palette/NearestColorReference.h"
#include "palette/PaletteTable.h"

namespace {

using namespace tessarine;
using namespace tessarine::palette;

bool sameBits(double first, double second) {
    return std::memcmp(&first, &second, sizeof first) == 0;
}

RGBValue rgb(int red, int green, int blue) {
    return red | (green << 8) | (blue << 16);
}

PaletteTable startupTable() {
    PaletteTable table;
    FillStartupPalettes(table);
    return table;
}

// The built-in palettes with twins: in every palette colour 9 repeats colour 3 and colour 15
// repeats colour 1, so the lower number must win wherever either is nearest.
PaletteTable twinsTable() {
    PaletteTable table = startupTable();
    for (int p = 1; p <= PaletteCount; ++p) {
        table(p, 9) = table(p, 3);
        table(p, 15) = table(p, 1);
    }
    return table;
}

// Palette colours outside the cube too, as a table read from elsewhere might hold.
PaletteTable outsideTable() {
    PaletteTable table = startupTable();
    for (int p = 1; p <= PaletteCount; ++p) {
        table(p, 2) = -1;
        table(p, 7) = 0x7FFF0000 + p;
        table(p, 11) = -0x12345678;
    }
    return table;
}

// A grid over the cube, every colour of the table, and each point halfway between two colours
// of a palette wherever that is a colour: there the two lie at the same difference in RGB.
std::vector<RGBValue> coloursFor(const PaletteTable& table) {
    std::vector<RGBValue> colours;
    constexpr int Step = 51;
    for (int red = 0; red <= 255; red += Step) {
        for (int green = 0; green <= 255; green += Step) {
            for (int blue = 0; blue <= 255; blue += Step) {
                colours.push_back(rgb(red, green, blue));
            }
        }
    }
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            const RGBValue a = table(p, k);
            colours.push_back(a);
            for (int j = k + 1; j <= ColorsPerPalette; ++j) {
                const RGBValue b = table(p, j);
                if (a < 0 || b < 0 || a > 0xFFFFFF || b > 0xFFFFFF) {
                    continue;
                }
                const int red = (a & 0xFF) + (b & 0xFF);
                const int green = ((a >> 8) & 0xFF) + ((b >> 8) & 0xFF);
                const int blue = (a >> 16) + (b >> 16);
                if (red % 2 == 0 && green % 2 == 0 && blue % 2 == 0) {
                    colours.push_back(rgb(red / 2, green / 2, blue / 2));
                }
            }
        }
    }
    return colours;
}

struct Table {
    const char* name;
    PaletteTable (*make)();
};

class EveryTable : public ::testing::TestWithParam<Table> {};

TEST_P(EveryTable, PointSearchesAreThePlainSearchForEveryMetric) {
    const PaletteTable table = GetParam().make();
    const std::vector<RGBValue> colours = coloursFor(table);
    int ties = 0;
    for (const Metric metric : {Metric::Rgb, Metric::Ciede2000, Metric::Oklab}) {
        // Whole points, and points a diffused error has moved off the whole numbers.
        const Point moved = metric == Metric::Rgb ? Point{0.37, -1.5, 2.25} : Point{0.5, -0.25, 1};
        const double scale = metric == Metric::Oklab ? 0.01 : 1.0;
        std::vector<Point> pixels;
        for (const RGBValue colour : colours) {
            pixels.push_back(ToPoint(colour, metric));
            pixels.push_back(ToPoint(colour, metric) + moved * scale);
        }
        // The corners of the space, where a diffused error that no colour takes away is held.
        const SpaceRange range = RangeOf(metric);
        for (int corner = 0; corner < 8; ++corner) {
            pixels.push_back({(corner & 1) != 0 ? range.high.x : range.low.x,
                              (corner & 2) != 0 ? range.high.y : range.low.y,
                              (corner & 4) != 0 ? range.high.z : range.low.z});
        }
        for (int p = 1; p <= PaletteCount; ++p) {
            const PalettePoints points = LoadPalettePoints(table, p, metric);
            for (const Point& pixel : pixels) {
                const NearestPair expected = NearestTwoReference(table, p, metric, pixel);
                const Candidate nearest = Nearest(points, pixel);
                const NearestPair two = NearestTwo(points, pixel);
                SCOPED_TRACE("palette " + std::to_string(p) + ", point " + std::to_string(pixel.x) +
                             " " + std::to_string(pixel.y) + " " + std::to_string(pixel.z) +
                             ", metric " + std::to_string(static_cast<int>(metric)));
                ASSERT_EQ(nearest.index, expected.best.index);
                ASSERT_TRUE(sameBits(nearest.distance, expected.best.distance));
                ASSERT_EQ(two.best.index, expected.best.index);
                ASSERT_TRUE(sameBits(two.best.distance, expected.best.distance));
                ASSERT_EQ(two.second.index, expected.second.index);
                ASSERT_TRUE(sameBits(two.second.distance, expected.second.distance));
                ties += expected.best.distance == expected.second.distance ? 1 : 0;
            }
        }
    }
    // The colours chosen must really put the lowest-number rule to work.
    EXPECT_GT(ties, 100);
}

TEST_P(EveryTable, RowSearchIsThePlainSearchByRgbDiff) {
    const PaletteTable table = GetParam().make();
    std::vector<RGBValue> colours = coloursFor(table);
    // Values a surface may hand out beyond the cube: a failed read and values far outside.
    for (const RGBValue odd : {-1, -2, 0x1000000, 0x7FFFFFFF, std::numeric_limits<int>::min(),
                               -0x00FFFFFF, 0x12FF80FF}) {
        colours.push_back(odd);
    }
    int ties = 0;
    for (int p = 1; p <= PaletteCount; ++p) {
        const RgbNumbersDistance palette(table, p);
        for (std::size_t start = 0; start < colours.size(); start += PictureSide) {
            RgbNumbersDistance::Row pixels{};
            for (int c = 0; c < PictureSide; ++c) {
                // The last row repeats the first colours where the list runs out.
                pixels[c] = colours[(start + static_cast<std::size_t>(c)) % colours.size()];
            }
            Found<PictureSide> nearest{};
            Found<PictureSide> two{};
            palette.FindNearest(pixels, nearest);
            palette.FindNearestTwo(pixels, two);
            for (int c = 0; c < PictureSide; ++c) {
                const NearestPair expected = RgbNearestTwoReference(table, p, pixels[c]);
                SCOPED_TRACE("palette " + std::to_string(p) + ", colour " +
                             std::to_string(pixels[c]));
                ASSERT_EQ(palette.Colour(expected.best.index), table(p, expected.best.index + 1));
                ASSERT_EQ(nearest.index[c], expected.best.index);
                ASSERT_TRUE(sameBits(std::sqrt(nearest.distance[c]), expected.best.distance));
                ASSERT_EQ(two.index[c], expected.best.index);
                ASSERT_TRUE(sameBits(std::sqrt(two.distance[c]), expected.best.distance));
                ASSERT_EQ(two.secondIndex[c], expected.second.index);
                ASSERT_TRUE(sameBits(std::sqrt(two.secondDistance[c]), expected.second.distance));
                ties += expected.best.distance == expected.second.distance ? 1 : 0;
            }
        }
    }
    EXPECT_GT(ties, 100);
}

INSTANTIATE_TEST_SUITE_P(NearestColor, EveryTable,
                         ::testing::Values(Table{"BuiltIn", startupTable},
                                           Table{"Twins", twinsTable},
                                           Table{"OutsideTheCube", outsideTable}),
                         [](const ::testing::TestParamInfo<Table>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
