#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <new>
#include <numeric>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorDifference.h"
#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "palette/PaletteWorkers.h"
#include "palette/Score.h"
#include "platform/RandomGenerator.h"
#include "tests/support/MemorySurface.h"

namespace {

using namespace tessarine;
using namespace tessarine::palette;
using tessarine::testing::MemorySurface;

constexpr int Side = PictureSide;
constexpr RGBValue Black = 0;
constexpr RGBValue NearWhite = 254 + 254 * 256 + 254 * 65536;

constexpr std::array<Metric, 3> AllMetrics = {Metric::Rgb, Metric::Ciede2000, Metric::Oklab};
constexpr std::array<Method, 6> AllMethods = {Method::Closest,        Method::Speckle,
                                              Method::FloydSteinberg, Method::Atkinson,
                                              Method::Bayer4,         Method::Bayer8};

PaletteTable startupTable() {
    PaletteTable table;
    FillStartupPalettes(table);
    return table;
}

SourcePixels randomPicture(std::uint64_t seed) {
    platform::RandomGenerator random(seed);
    SourcePixels pixels{};
    for (RGBValue& pixel : pixels) {
        pixel = static_cast<RGBValue>(random.NextUniform() * 16777216.0f) & 0xFFFFFF;
    }
    return pixels;
}

SourcePixels flat(RGBValue colour) {
    SourcePixels pixels{};
    pixels.fill(colour);
    return pixels;
}

// Every palette holds only black and near-white, under numbers 1 and 2 (and again above).
PaletteTable blackAndWhite() {
    PaletteTable table;
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int k = 1; k <= ColorsPerPalette; ++k) {
            table(p, k) = k % 2 == 1 ? Black : NearWhite;
        }
    }
    return table;
}

bool same(const MappingResult& first, const MappingResult& second) {
    return first.ColorChoice == second.ColorChoice && first.PaletteError == second.PaletteError;
}

MemorySurface surfaceOf(const SourcePixels& pixels) {
    MemorySurface surface(Side, Side);
    for (int i = 0; i < Side * Side; ++i) {
        surface.Put(i % Side, i / Side, pixels[static_cast<std::size_t>(i)]);
    }
    return surface;
}

RGBValue chosen(const PaletteTable& table, const MappingResult& result, int p, int i) {
    return table(p, result.ColorChoice(p, i % Side + 1, i / Side + 1));
}

TEST(MapPicture, ClosestAndSpeckleByRgbAreTheTwoCommandsBitForBit) {
    const PaletteTable table = startupTable();
    const std::array<platform::PixelSurface*, PaletteCount> none{};
    // Pictures of a colour a pixel, and of a few colours repeated (Closest searches each
    // distinct colour once), among them failed reads and values outside the cube.
    SourcePixels fewColours{};
    const std::array<RGBValue, 7> repeated = {0x3050C0,   0xE0E0E0, FailedPixelRead, 0x1FFFFFF,
                                              -0x1234567, 0x00FF00, 0x3050C1};
    for (std::size_t i = 0; i < fewColours.size(); ++i) {
        fewColours[i] = repeated[(i / 5 + i % 7) % repeated.size()];
    }
    const std::array<std::pair<SourcePixels, std::uint64_t>, 6> pictures = {{
        {randomPicture(1), 1},
        {randomPicture(2), 2},
        {randomPicture(3), 3},
        {randomPicture(99), 99},
        {flat(0x808080), 4},
        {fewColours, 5},
    }};
    for (const auto& [picture, seed] : pictures) {
        const MemorySurface source = surfaceOf(picture);
        const MappingResult closest = MapClosest(table, source, none);
        EXPECT_TRUE(same(MapPicture(table, picture, {Method::Closest, Metric::Rgb}), closest));

        platform::RandomGenerator random(seed);
        const MappingResult speckle = MapSemiRandom(table, source, none, random);
        EXPECT_TRUE(
            same(MapPicture(table, picture, {Method::Speckle, Metric::Rgb, 1.0, seed}), speckle));
    }
}

TEST(MapPicture, SeededSpeckleRepeatsExactlyAndAnotherSeedDiffers) {
    const PaletteTable table = startupTable();
    const SourcePixels picture = randomPicture(5);
    for (Metric metric : AllMetrics) {
        SCOPED_TRACE(MetricName(metric));
        const MappingRequest request{Method::Speckle, metric, 1.0, 1234};
        const MappingResult first = MapPicture(table, picture, request);
        EXPECT_TRUE(same(MapPicture(table, picture, request), first));
        MappingRequest other = request;
        other.seed = 1235;
        EXPECT_FALSE(same(MapPicture(table, picture, other), first));
    }
}

// The plain search: every colour measured in turn; a strictly nearer colour pushes the best
// down to second, one strictly nearer than the second replaces it.
std::pair<int, int> plainNearestTwo(const PaletteTable& table, int p, RGBValue pixel,
                                    Metric metric) {
    int best = 0;
    int second = 0;
    double least = 1e300;
    double next = 1e300;
    for (int k = 1; k <= ColorsPerPalette; ++k) {
        double d = 0;
        if (metric == Metric::Ciede2000) {
            d = Ciede2000(ToLab(pixel), ToLab(table(p, k)));
        } else if (metric == Metric::Oklab) {
            d = OkLabDistance(ToOkLab(pixel), ToOkLab(table(p, k)));
        } else {
            d = RGBDiff(pixel, table(p, k));
        }
        if (d < least) {
            next = least;
            second = best;
            least = d;
            best = k;
        } else if (d < next) {
            next = d;
            second = k;
        }
    }
    return {best, second};
}

TEST(MapPicture, ClosestByEachMetricIsThePlainSearchAndSpeckleTakesOneOfTheTwoNearest) {
    const PaletteTable table = startupTable();
    for (std::uint64_t seed : {7u, 8u}) {
        const SourcePixels picture = randomPicture(seed);
        for (Metric metric : {Metric::Ciede2000, Metric::Oklab}) {
            SCOPED_TRACE(MetricName(metric));
            const MappingResult closest = MapPicture(table, picture, {Method::Closest, metric});
            const MappingResult speckle =
                MapPicture(table, picture, {Method::Speckle, metric, 1.0, seed});
            int speckled = 0;
            for (int p = 1; p <= PaletteCount; ++p) {
                for (int i = 0; i < Side * Side; ++i) {
                    const RGBValue pixel = picture[static_cast<std::size_t>(i)];
                    const auto [best, second] = plainNearestTwo(table, p, pixel, metric);
                    const int nearest = closest.ColorChoice(p, i % Side + 1, i / Side + 1);
                    ASSERT_EQ(nearest, best);
                    const int taken = speckle.ColorChoice(p, i % Side + 1, i / Side + 1);
                    ASSERT_TRUE(taken == best || taken == second) << taken;
                    speckled += taken != nearest;
                }
            }
            // Most pixels keep their nearest colour, some take the second.
            EXPECT_GT(speckled, 100);
            EXPECT_LT(speckled, PaletteCount * Side * Side / 2);
        }
    }
}

TEST(MapPicture, GivesTheSameFromSeveralThreadsAtOnceAndFromNestedWork) {
    const PaletteTable table = startupTable();
    const SourcePixels picture = randomPicture(31);
    const std::array<MappingRequest, 3> requests = {{
        {Method::Closest, Metric::Ciede2000},
        {Method::Speckle, Metric::Oklab, 1.0, 4},
        {Method::FloydSteinberg, Metric::Ciede2000, 0.5},
    }};
    std::vector<MappingResult> alone;
    for (const MappingRequest& request : requests) {
        alone.push_back(MapPicture(table, picture, request));
    }
    // Two callers of their own at the same time.
    std::vector<MappingResult> fromThreads(2 * requests.size());
    {
        std::vector<std::jthread> callers;
        for (std::size_t t = 0; t < 2; ++t) {
            callers.emplace_back([&, t] {
                for (std::size_t r = 0; r < requests.size(); ++r) {
                    fromThreads[t * requests.size() + r] = MapPicture(table, picture, requests[r]);
                }
            });
        }
    }
    // Mappings started from within the workers' own work.
    std::vector<MappingResult> nested(requests.size());
    ForEachTask(static_cast<int>(requests.size()), [&](int task) {
        const auto r = static_cast<std::size_t>(task - 1);
        nested[r] = MapPicture(table, picture, requests[r]);
    });
    for (std::size_t r = 0; r < requests.size(); ++r) {
        EXPECT_TRUE(same(fromThreads[r], alone[r]));
        EXPECT_TRUE(same(fromThreads[requests.size() + r], alone[r]));
        EXPECT_TRUE(same(nested[r], alone[r]));
    }
}

// Work that throws on a worker thread (memory that ran out) reaches the caller once every
// piece has run, and the workers serve the next round as before.
TEST(PaletteWorkers, WhatWorkThrowsReachesTheCaller) {
    for (const int thrower : {1, 9, 16}) {
        std::atomic<int> ran = 0;
        EXPECT_THROW(ForEachPalette([&](int p) {
                         ++ran;
                         if (p == thrower) {
                             throw std::bad_alloc();
                         }
                     }),
                     std::bad_alloc);
        EXPECT_EQ(ran, PaletteCount);
    }
    std::atomic<int> ran = 0;
    ForEachPalette([&](int) { ++ran; });
    EXPECT_EQ(ran, PaletteCount);
}

TEST(MapPicture, PaletteErrorIsTheMainWindowsErrorTotalForEveryMethod) {
    const PaletteTable table = startupTable();
    const SourcePixels picture = randomPicture(11);
    for (Method method : AllMethods) {
        for (Metric metric : AllMetrics) {
            const MappingRequest request{method, metric, 0.8, 3};
            SCOPED_TRACE(MappingTitle(request));
            const MappingResult result = MapPicture(table, picture, request);
            for (int p = 1; p <= PaletteCount; ++p) {
                double sum = 0;
                for (int i = 0; i < Side * Side; ++i) {
                    const double d =
                        RGBDiff(picture[static_cast<std::size_t>(i)], chosen(table, result, p, i));
                    sum += d * d;
                }
                ASSERT_EQ(result.PaletteError(p), std::sqrt(sum));
            }
        }
    }
}

// The mean of a coordinate (the channel mean for RGB, L otherwise) over a result.
double meanLightness(const PaletteTable& table, const MappingResult& result, int p, Metric metric) {
    double sum = 0;
    for (int i = 0; i < Side * Side; ++i) {
        const RGBValue colour = chosen(table, result, p, i);
        if (metric == Metric::Rgb) {
            sum += ((colour & 0xFF) + ((colour >> 8) & 0xFF) + (colour >> 16)) / 3.0;
        } else if (metric == Metric::Ciede2000) {
            sum += ToLab(colour).L;
        } else {
            sum += ToOkLab(colour).L;
        }
    }
    return sum / (Side * Side);
}

TEST(ErrorDiffusion, FloydSteinbergKeepsTheMeanOfAFlatGrey) {
    const PaletteTable table = blackAndWhite();
    for (Metric metric : AllMetrics) {
        SCOPED_TRACE(MetricName(metric));
        for (RGBValue level : {64, 119, 128, 200}) {
            const RGBValue grey = level * 0x010101;
            const MappingResult result =
                MapPicture(table, flat(grey), {Method::FloydSteinberg, metric, 1.0});
            // The grey's own lightness in the metric's space, and the full range of the two
            // colours: the mean may miss it by what falls off the right and bottom edges, a
            // few hundredths of the range, against half the range for the closest colour.
            const double expected = metric == Metric::Rgb         ? static_cast<double>(level)
                                    : metric == Metric::Ciede2000 ? ToLab(grey).L
                                                                  : ToOkLab(grey).L;
            const double range = metric == Metric::Rgb         ? 254.0
                                 : metric == Metric::Ciede2000 ? ToLab(NearWhite).L
                                                               : ToOkLab(NearWhite).L;
            for (int p : {1, 16}) {
                EXPECT_NEAR(meanLightness(table, result, p, metric), expected, 0.03 * range)
                    << "grey " << level;
            }
            // Where the closest colour alone is all black or all white, the diffusion mixes
            // both.
            std::set<RGBValue> used;
            for (int i = 0; i < Side * Side; ++i) {
                used.insert(chosen(table, result, 1, i));
            }
            EXPECT_EQ(used.size(), 2u);
        }
    }
}

TEST(ErrorDiffusion, StrengthZeroIsTheClosestMappingAndAtkinsonDiffusesLess) {
    const PaletteTable table = startupTable();
    const SourcePixels picture = randomPicture(21);
    for (Metric metric : AllMetrics) {
        SCOPED_TRACE(MetricName(metric));
        const MappingResult closest = MapPicture(table, picture, {Method::Closest, metric});
        EXPECT_EQ(MapPicture(table, picture, {Method::FloydSteinberg, metric, 0.0}).ColorChoice,
                  closest.ColorChoice);
        EXPECT_EQ(MapPicture(table, picture, {Method::Atkinson, metric, -3.0}).ColorChoice,
                  closest.ColorChoice);
        EXPECT_FALSE(
            MapPicture(table, picture, {Method::FloydSteinberg, metric, 1.0}).ColorChoice ==
            closest.ColorChoice);
    }
    // On a flat grey, Atkinson hands on six eighths of the error, so its mean lies between
    // the closest colour's and Floyd-Steinberg's.
    const PaletteTable twoColours = blackAndWhite();
    const RGBValue grey = 100 * 0x010101;
    const double atkinson = meanLightness(
        twoColours, MapPicture(twoColours, flat(grey), {Method::Atkinson, Metric::Rgb}), 1,
        Metric::Rgb);
    EXPECT_GT(atkinson, 5.0);
    EXPECT_LT(atkinson, 100.0);
}

TEST(OrderedDithering, AFlatColourFollowsTheBayerMatrix) {
    const PaletteTable table = blackAndWhite();
    // Grey 127 lies half way between black and near-white (254): exactly the pixels whose
    // threshold lies above the middle go white, half of every tile.
    const std::array<int, 16> bayer4 = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    const MappingResult four = MapPicture(table, flat(127 * 0x010101), {Method::Bayer4});
    for (int i = 0; i < Side * Side; ++i) {
        const int column = i % Side;
        const int row = i / Side;
        const bool white = bayer4[static_cast<std::size_t>((row % 4) * 4 + column % 4)] >= 8;
        ASSERT_EQ(chosen(table, four, 7, i), white ? NearWhite : Black) << column << "," << row;
    }
    const MappingResult eight = MapPicture(table, flat(127 * 0x010101), {Method::Bayer8});
    for (int tile = 0; tile < 16; ++tile) {
        int whites = 0;
        for (int i = 0; i < 64; ++i) {
            const int column = (tile % 4) * 8 + i % 8;
            const int row = (tile / 4) * 8 + i / 8;
            whites += chosen(table, eight, 3, row * Side + column) == NearWhite;
        }
        EXPECT_EQ(whites, 32);
    }
    // A flat colour of the palette stays that colour, by every metric.
    for (Metric metric : AllMetrics) {
        for (Method method : {Method::Bayer4, Method::Bayer8}) {
            for (RGBValue colour : {Black, NearWhite}) {
                const MappingResult result = MapPicture(table, flat(colour), {method, metric});
                for (int i = 0; i < Side * Side; ++i) {
                    ASSERT_EQ(chosen(table, result, 1, i), colour) << MetricName(metric);
                }
            }
        }
    }
}

TEST(MappingTitle, NamesEveryMapping) {
    using Case = std::tuple<MappingRequest, const char*>;
    const std::array<Case, 8> cases = {{
        {{Method::Closest, Metric::Rgb}, "Closest Color"},
        {{Method::Speckle, Metric::Rgb, 1.0, 9}, "Semi-Random (Speckly)"},
        {{Method::Closest, Metric::Ciede2000}, "Closest Color, CIEDE2000"},
        {{Method::Speckle, Metric::Oklab, 1.0, 7}, "Semi-Random (Speckly), OKLab, seed 7"},
        {{Method::FloydSteinberg, Metric::Ciede2000, 0.75}, "Floyd-Steinberg 75%, CIEDE2000"},
        {{Method::Atkinson, Metric::Rgb, 2.0}, "Atkinson 100%, RGB"},
        {{Method::Bayer4, Metric::Oklab}, "Bayer 4 x 4, OKLab"},
        {{Method::Bayer8, Metric::Rgb}, "Bayer 8 x 8, RGB"},
    }};
    for (const auto& [request, title] : cases) {
        EXPECT_EQ(MappingTitle(request), title);
    }
}

TEST(Score, CountsSwitchesAndIsolatedCells) {
    // Palette 1: every cell colour 1 but one cell of colour 2 at column 5, row 7, and the
    // whole of row 20 in colour 3. Row 7 switches twice, and the copy switches into row 20
    // and out of it again.
    PaletteTable table = startupTable();
    MappingResult result;
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int r = 1; r <= Side; ++r) {
            for (int c = 1; c <= Side; ++c) {
                result.ColorChoice(p, c, r) = static_cast<std::int16_t>(r == 20 ? 3 : 1);
            }
        }
    }
    result.ColorChoice(1, 5, 7) = 2;
    // Palette 2: a checkerboard of colours 1 and 2: 31 switches a row (each row ends in the
    // colour the next one starts with), every cell isolated. Palette 3: all colour 1 but
    // row 20.
    for (int r = 1; r <= Side; ++r) {
        for (int c = 1; c <= Side; ++c) {
            result.ColorChoice(2, c, r) = static_cast<std::int16_t>((r + c) % 2 + 1);
        }
    }
    const auto scores = ScorePalettes(table, flat(0x808080), result);
    EXPECT_EQ(scores[0].switches, 4);
    EXPECT_EQ(scores[0].isolatedCells, 1);
    EXPECT_EQ(scores[1].switches, 31 * Side);
    EXPECT_EQ(scores[1].isolatedCells, Side * Side);
    EXPECT_EQ(scores[2].switches, 2);
    EXPECT_EQ(scores[2].isolatedCells, 0);
}

TEST(Score, MeasuresDifferenceAndColourAndAGreyPaletteCannotWinAColourfulPicture) {
    // A colourful picture: bands of saturated red, green and blue of three lightnesses.
    SourcePixels picture{};
    const std::array<RGBValue, 6> bands = {0x2020C0, 0x20C020, 0xC02020,
                                           0x6060F0, 0x60F060, 0xF06060};
    for (int i = 0; i < Side * Side; ++i) {
        picture[static_cast<std::size_t>(i)] = bands[static_cast<std::size_t>(i / Side % 6)];
    }
    // Palette 1: fifteen greys, the one nearest each band in lightness among them. Palette 2:
    // the colours of the bands shifted towards grey by 60 in each channel, farther in
    // CIEDE2000 from some bands than the best grey but keeping the colour.
    PaletteTable table = startupTable();
    for (int k = 1; k <= ColorsPerPalette; ++k) {
        const int level = (k - 1) * 255 / 14;
        table(1, k) = level * 0x010101;
        const RGBValue band = bands[static_cast<std::size_t>((k - 1) % 6)];
        const auto toward = [](int channel) { return channel + (128 - channel) * 6 / 10; };
        table(2, k) =
            toward(band & 0xFF) | (toward((band >> 8) & 0xFF) << 8) | (toward(band >> 16) << 16);
    }
    const MappingResult result = MapPicture(table, picture, {Method::Closest, Metric::Ciede2000});
    const auto scores = ScorePalettes(table, picture, result);
    const PaletteScore& grey = scores[0];
    const PaletteScore& muted = scores[1];
    EXPECT_LT(grey.chromaRatio, 0.01);
    EXPECT_GT(muted.chromaRatio, 0.2);
    EXPECT_GT(grey.score, CombinedScore(grey.meanDeltaE, grey.p95DeltaE, 1.0) + 9.0);
    EXPECT_LT(muted.score, grey.score);
    EXPECT_EQ(grey.errorTotal, result.PaletteError(1));
    EXPECT_LE(grey.meanDeltaE, grey.p95DeltaE);
    // The same picture against itself: no difference, all the colour kept.
    PaletteTable exact = table;
    for (int k = 1; k <= ColorsPerPalette; ++k) {
        exact(3, k) = bands[static_cast<std::size_t>((k - 1) % 6)];
    }
    const auto exactScores =
        ScorePalettes(exact, picture, MapPicture(exact, picture, {Method::Closest}));
    EXPECT_EQ(exactScores[2].meanDeltaE, 0.0);
    EXPECT_EQ(exactScores[2].p95DeltaE, 0.0);
    EXPECT_NEAR(exactScores[2].chromaRatio, 1.0, 1e-12);
    EXPECT_NEAR(exactScores[2].score, 0.0, 1e-12);
    const auto order = RankByScore(exactScores);
    EXPECT_EQ(order[0], 3);
}

// The scores measure each distinct pair of source and palette colour once, in vector loops;
// every figure is still the very double that measuring each pixel on its own gives.
TEST(Score, TheSameBitsAsEachPixelMeasuredOnItsOwn) {
    SourcePixels flatAreas{};
    SourcePixels everyPixelItsOwn{};
    SourcePixels greysAndOpposites{};
    // A flat grey with a few vivid pixels, all on every sixteenth pixel: far fewer than one
    // in twenty differ much, so the worst twentieth is mostly grey.
    SourcePixels fewOutliers{};
    const std::array<RGBValue, 8> special = {0x000000, 0xFFFFFF, 0x808080, 0x0000FF,
                                             0xFFFF00, 0xFF00FF, 0x00FF00, 0x7F7F80};
    for (std::size_t i = 0; i < flatAreas.size(); ++i) {
        const auto x = static_cast<int>(i % Side);
        const auto y = static_cast<int>(i / Side);
        flatAreas[i] = (x < 16 ? 0x3050C0 : 0xE0E0E0) + (y > 20 ? 0x101000 : 0);
        everyPixelItsOwn[i] = (x * 8) | ((y * 8) << 8) | (((x * y + 37 * x) % 256) << 16);
        greysAndOpposites[i] = special[(i * 7 + i / Side) % special.size()];
        const bool outlier = i % 144 == 0 && i / 144 < 7;
        fewOutliers[i] = outlier ? 0xEE00FF - 0x220000 * static_cast<RGBValue>(i / 144) : 0x707070;
    }
    PaletteTable table = startupTable();
    for (int k = 1; k <= 8; ++k) {
        table(1, k) = special[static_cast<std::size_t>(k - 1)];
    }
    for (const SourcePixels* picture :
         {&flatAreas, &everyPixelItsOwn, &greysAndOpposites, &fewOutliers}) {
        for (const Method method : {Method::Closest, Method::FloydSteinberg}) {
            const MappingResult result = MapPicture(table, *picture, {method, Metric::Rgb});
            const auto scores = ScorePalettes(table, *picture, result);
            for (int p = 1; p <= PaletteCount; ++p) {
                std::array<double, Side * Side> differences{};
                double sourceChroma = 0;
                double resultChroma = 0;
                for (std::size_t i = 0; i < differences.size(); ++i) {
                    const int k = result.ColorChoice(p, static_cast<int>(i % Side) + 1,
                                                     static_cast<int>(i / Side) + 1);
                    const Lab pixel = ToLab((*picture)[i]);
                    const Lab chosen = ToLab(table(p, k));
                    differences[i] = Ciede2000(pixel, chosen);
                    sourceChroma += Chroma(pixel);
                    resultChroma += Chroma(chosen);
                }
                const double mean =
                    std::accumulate(differences.begin(), differences.end(), 0.0) / Side / Side;
                std::nth_element(differences.begin(), differences.begin() + 972, differences.end());
                const double ratio =
                    sourceChroma / (Side * Side) < 1.0
                        ? 1.0
                        : (resultChroma / (Side * Side)) / (sourceChroma / (Side * Side));
                const PaletteScore& score = scores[static_cast<std::size_t>(p - 1)];
                EXPECT_EQ(score.meanDeltaE, mean) << "palette " << p;
                EXPECT_EQ(score.p95DeltaE, differences[972]) << "palette " << p;
                EXPECT_EQ(score.chromaRatio, ratio) << "palette " << p;
                EXPECT_EQ(score.score, CombinedScore(mean, differences[972], ratio));
            }
        }
    }
}

} // namespace
