/*
 * Checks the mappings that give each source pixel a colour number in each of the sixteen palettes,
 * and the error totals and recommendations that follow from them. A test fills a source surface,
 * runs one mapping or several over it and then looks at the result tables and at what the
 * recording surfaces noted. The random choices come from seeded generators, so that a run repeats,
 * or from scripted draws, so that a single decision can be forced. Palettes, colours, columns and
 * rows count from 1 in the tables and results, whereas surface coordinates count from 0, hence the
 * many shifts by one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "palette/Color.h"
#include "palette/Mapping.h"
#include "palette/MappingReference.h"
#include "palette/PaletteTable.h"
#include "palette/Recommendation.h"
#include "tests/palette/ScriptedSource.h"
#include "tests/support/MemorySurface.h"

namespace {

using namespace tessarine;
using namespace tessarine::palette;
using tessarine::testing::CallClock;
using tessarine::testing::RecordingSurface;
using tessarine::testing::ScriptedSource;

constexpr int Side = PictureSide;
// All three channels full: 255 + 255 * 256 + 255 * 65536 = 16777215.
constexpr RGBValue White = 16777215;

// Builds a fresh table at each call, so a test may overwrite its own copy without touching another
// test's palettes.
PaletteTable startupTable() {
    PaletteTable table;
    FillStartupPalettes(table);
    return table;
}

// A source and sixteen previews on one call clock.
struct Surfaces {
    // Only the source follows sourceSide; the previews stay at full size, so a smaller source
    // leaves picture cells with no pixel behind them.
    explicit Surfaces(RGBValue fill = 0, int sourceSide = Side)
        : clock(std::make_shared<CallClock>()), source(sourceSide, sourceSide, fill, clock) {
        for (int p = 0; p < PaletteCount; ++p) {
            previews[p] = std::make_unique<RecordingSurface>(Side, Side, 0, clock);
            pointers[p] = previews[p].get();
        }
    }
    // Hands out the raw pointers held in this object, so the Surfaces must outlive the mapping
    // call that uses them.
    PreviewSurfaces span() const { return PreviewSurfaces(pointers); }
    // Takes the palette number from 1 to 16 and shifts it to the array index.
    RecordingSurface& preview(int palette) { return *previews[palette - 1]; }

    // Must stay declared before source: members are initialised in declaration order, and source
    // is built with this clock. Sharing it is what makes times noted by different surfaces
    // comparable.
    std::shared_ptr<CallClock> clock;
    RecordingSurface source;
    std::array<std::unique_ptr<RecordingSurface>, PaletteCount> previews;
    // Non-owning copies of the addresses that previews owns, in the pointer type the mappings
    // accept.
    std::array<platform::PixelSurface*, PaletteCount> pointers{};
};

enum class Mapping { Closest, SemiRandom, ClosestReference, SemiRandomReference };

// Sends one call to the chosen mapping, so that the same test body can serve all four. Only the
// two semi-random ones use the random source; the closest ones leave it untouched.
MappingResult run(Mapping mapping, const PaletteTable& table, Surfaces& surfaces,
                  platform::UniformSource& random) {
    switch (mapping) {
    case Mapping::Closest:
        return MapClosest(table, surfaces.source, surfaces.span());
    case Mapping::SemiRandom:
        return MapSemiRandom(table, surfaces.source, surfaces.span(), random);
    case Mapping::ClosestReference:
        return MapClosestReference(table, surfaces.source, surfaces.span());
    case Mapping::SemiRandomReference:
        return MapSemiRandomReference(table, surfaces.source, surfaces.span(), random);
    }
    // Reached only by a value that is none of the enumerators; the switch has no default and each
    // of its cases returns.
    return {};
}

// A picture of random colours with sprinkles of the palettes' own colours (twins among them)
// and, where asked, of values outside the colour cube.
void fillRandomPicture(RecordingSurface& source, const PaletteTable& table,
                       platform::RandomGenerator& random, bool outsideValues) {
    // Takes the side from the source itself, so a picture smaller than 32 x 32 is filled without
    // writing past its edge. The width serves for both directions, so the source has to be square.
    const int side = source.Width();
    // Values just below and just above the 24-bit range, the two ends of the type, and blue parts
    // of 600 and -600, since blue is counted in units of 65536.
    const RGBValue oddValues[] = {-1,
                                  16777216,
                                  std::numeric_limits<RGBValue>::max(),
                                  std::numeric_limits<RGBValue>::min(),
                                  600 * 65536,
                                  -600 * 65536};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // One draw settles the kind of pixel: below 0.3 a palette colour, from there to 0.4 a
            // failed read, from there to 0.45 an odd value if those are asked for, and otherwise a
            // random colour.
            const float kind = random.NextUniform();
            // Drawn for every pixel, even when a later branch replaces it. Leaving it out for
            // those pixels would shift the generator and so change every picture that follows from
            // the same seed.
            RGBValue value = static_cast<RGBValue>(random.NextUniform() * 16777216.0);
            if (kind < 0.3f) {
                // Truncation gives 0 to 15 for draws below 1, and adding 1 makes it a palette
                // number; a draw of 0.5 gives palette 9. A draw of exactly 1 would run past the
                // last palette.
                const int p = 1 + static_cast<int>(random.NextUniform() * PaletteCount);
                const int c = 1 + static_cast<int>(random.NextUniform() * ColorsPerPalette);
                value = table(p, c);
            } else if (kind < 0.4f) {
                value = FailedPixelRead;
            } else if (outsideValues && kind < 0.45f) {
                value = oddValues[static_cast<int>(random.NextUniform() * 6)];
            }
            source.Put(x, y, value);
        }
    }
}

// Holds no state; it only carries the mapping under test, which each test body fetches with
// GetParam.
class EveryMapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(EveryMapping, ReadsWritesAndRefreshesInPaletteOrder) {
    const PaletteTable table = startupTable();
    Surfaces surfaces(0);
    platform::RandomGenerator generator(3);
    fillRandomPicture(surfaces.source, table, generator, false);
    platform::RandomGenerator random(11);
    const MappingResult result = run(GetParam(), table, surfaces, random);

    // The source is read afresh for each palette: 16 * 32 * 32 = 16,384 reads, neither fewer
    // through caching nor more through repeated reads.
    EXPECT_EQ(surfaces.source.reads, PaletteCount * Side * Side);
    // Starting at 0 demands of the first preview only that its first write has a time above 0;
    // from then on each preview is held against the one before it.
    std::int64_t previousRefresh = 0;
    for (int p = 1; p <= PaletteCount; ++p) {
        RecordingSurface& preview = surfaces.preview(p);
        EXPECT_EQ(preview.writes, Side * Side) << p;
        ASSERT_EQ(preview.refreshTimes.size(), 1u) << p;
        // Palette p is drawn after preview p - 1 was refreshed, and refreshed once drawn.
        EXPECT_GT(preview.firstWrite, previousRefresh) << p;
        EXPECT_GT(preview.refreshTimes[0], preview.lastWrite) << p;
        previousRefresh = preview.refreshTimes[0];
        for (int r = 1; r <= Side; ++r) {
            for (int c = 1; c <= Side; ++c) {
                // The result is addressed by palette, column and row, in that order, and the
                // preview pixel must show exactly the colour whose number was recorded.
                const int k = result.ColorChoice(p, c, r);
                ASSERT_GE(k, 1);
                ASSERT_LE(k, ColorsPerPalette);
                ASSERT_EQ(preview.At(c - 1, r - 1), table(p, k));
            }
        }
    }
}

TEST_P(EveryMapping, ValuesFarOutsideTheCubeStillGetAColour) {
    // Only a misbehaving surface hands out such values; every pixel must still name a colour.
    const PaletteTable table = startupTable();
    for (const RGBValue value : {std::numeric_limits<RGBValue>::max(), 1000 * 65536,
                                 std::numeric_limits<RGBValue>::min()}) {
        Surfaces surfaces(value);
        platform::RandomGenerator random(5);
        const MappingResult result = run(GetParam(), table, surfaces, random);
        for (int p = 1; p <= PaletteCount; ++p) {
            const int k = result.ColorChoice(p, 1, 1);
            ASSERT_GE(k, 1);
            ASSERT_LE(k, ColorsPerPalette);
            EXPECT_TRUE(std::isfinite(result.PaletteError(p)));
            // With 1,024 equal pixels, each d away from its colour, the total is sqrt(1024 * d *
            // d) = 32 d, so this asks for a distance of about 500 or more per pixel. Two colours
            // inside the cube are at most 255 * sqrt(3), about 442, apart, so a value quietly
            // brought into the cube would fail here. The small allowance lets a total of exactly
            // 16,000 pass.
            EXPECT_GT(result.PaletteError(p), 32 * 500.0 - 1e-6);
        }
    }
}

// Supplies the suffix of each test's name. GoogleTest needs these to be unique and made of plain
// letters and digits, so a new mapping needs its own case here.
std::string mappingName(const ::testing::TestParamInfo<Mapping>& info) {
    switch (info.param) {
    case Mapping::Closest:
        return "Closest";
    case Mapping::SemiRandom:
        return "SemiRandom";
    case Mapping::ClosestReference:
        return "ClosestReference";
    case Mapping::SemiRandomReference:
        return "SemiRandomReference";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Mappings, EveryMapping,
                         ::testing::Values(Mapping::Closest, Mapping::SemiRandom,
                                           Mapping::ClosestReference, Mapping::SemiRandomReference),
                         mappingName);

TEST(ClosestMapping, WhiteAndBlackSources) {
    const PaletteTable table = startupTable();
    // The nearest colour misses white by a squared distance of 6, for instance 1 + 1 + 4 over the
    // channels, and 32 is the square root of the 1,024 pixels.
    const double sixAway = 32 * std::sqrt(6.0);
    const double elevenAway = 32 * std::sqrt(11.0);

    Surfaces white(White);
    const MappingResult onWhite = MapClosest(table, white.source, white.span());
    EXPECT_EQ(onWhite.PaletteError(2), 0.0);
    for (const int p : {1, 4, 5, 6, 7, 8, 9, 10, 11, 16}) {
        EXPECT_NEAR(onWhite.PaletteError(p), sixAway, 1e-9) << p;
        EXPECT_NEAR(onWhite.PaletteError(p), 78.38, 0.005) << p;
    }
    EXPECT_NEAR(onWhite.PaletteError(3), elevenAway, 1e-9);
    EXPECT_NEAR(onWhite.PaletteError(3), 106.13, 0.005);
    // Palette 2 is exact. Ten palettes share the next total, and the tie goes to the lowest
    // number, 1.
    EXPECT_EQ(RecommendationSentence(BestPalettes(onWhite.PaletteError)),
              "I think the most accurate palette would be 2 or 1.");

    Surfaces black(0);
    const MappingResult onBlack = MapClosest(table, black.source, black.span());
    for (int p = 1; p <= PaletteCount; ++p) {
        if (p >= 14) {
            EXPECT_EQ(onBlack.PaletteError(p), 0.0) << p;
        } else {
            EXPECT_GT(onBlack.PaletteError(p), 0.0) << p;
        }
    }
    // Palettes 14, 15 and 16 all reach 0, but the sentence has room for two, so the lower numbers
    // win again.
    EXPECT_EQ(RecommendationSentence(BestPalettes(onBlack.PaletteError)),
              "I think the most accurate palette would be 14 or 15.");

    // A second run on the unchanged source gives the same tables.
    Surfaces again(0);
    EXPECT_EQ(MapClosest(table, again.source, again.span()).ColorChoice, onBlack.ColorChoice);
}

TEST(SemiRandomMapping, BlackSourceWithoutZeroDrawsNamesFourteenAndFifteen) {
    const PaletteTable table = startupTable();
    Surfaces black(0);
    // An exact match has distance 0 and is given up only on a draw of exactly 0. The script has
    // none, and even 1e-7 is enough to keep black.
    ScriptedSource never0({0.25f, 1e-7f, 0.999f, 0.5f});
    const MappingResult result = MapSemiRandom(table, black.source, black.span(), never0);
    // One draw for each pixel of each palette, 16 * 32 * 32, although the nearest colour is
    // already exact in three of them.
    EXPECT_EQ(never0.draws, 16384u);
    EXPECT_EQ(result.PaletteError(14), 0.0);
    EXPECT_EQ(result.PaletteError(15), 0.0);
    EXPECT_EQ(result.PaletteError(16), 0.0);
    EXPECT_EQ(result.ColorChoice(14, 7, 9), 15);
    EXPECT_EQ(result.ColorChoice(16, 32, 32), 14);
    EXPECT_EQ(RecommendationSentence(BestPalettes(result.PaletteError)),
              "I think the most accurate palette would be 14 or 15.");
}

// A pixel equal to a twin colour: the closest mapping keeps the lower number, the
// semi-random one always takes the higher, whatever the draw.
TEST(Mappings, TwinColours) {
    const PaletteTable table = startupTable();
    struct Twin {
        int palette, lower, higher;
    };
    // Each entry names two numbers of one palette that hold the same colour, the lower one first.
    const Twin twins[] = {{2, 3, 6}, {14, 1, 4}, {15, 1, 5}, {15, 2, 4}, {15, 13, 14}};
    Surfaces surfaces(0);
    for (int i = 0; i < 5; ++i) {
        // Pixel i of the top row gets twin i, which the results then show at column i + 1, row 1.
        surfaces.source.Put(i, 0, table(twins[i].palette, twins[i].lower));
    }
    const MappingResult closest = MapClosest(table, surfaces.source, surfaces.span());
    // Covers the lowest draw, the middle and the largest float below 1. With both distances 0 none
    // of them keeps the nearest, so the second, higher number comes out each time.
    for (const float u : {0.0f, 0.5f, std::nextafter(1.0f, 0.0f)}) {
        ScriptedSource random({u});
        const MappingResult semi = MapSemiRandom(table, surfaces.source, surfaces.span(), random);
        for (int i = 0; i < 5; ++i) {
            const Twin& t = twins[i];
            EXPECT_EQ(closest.ColorChoice(t.palette, i + 1, 1), t.lower) << t.palette;
            EXPECT_EQ(semi.ColorChoice(t.palette, i + 1, 1), t.higher) << t.palette << " " << u;
        }
    }
}

TEST(SemiRandomMapping, DecisionAtItsBoundaries) {
    const float aboveHalf = std::nextafter(0.5f, 1.0f);
    const float smallest = 1.0f / 16777216.0f;
    struct Case {
        double best, second;
        float u;
        bool keepsNearest;
    };
    // The expected answers fit a threshold of best^5 / (best^5 + second^5) that the draw must
    // strictly exceed: 0 for 0 and 5, 1/2 for 7 and 7, and 1/33 for 10 and 20. A draw equal to the
    // threshold takes the second colour, and two zero distances take it whatever the draw.
    const Case cases[] = {
        {0, 5, 0.0f, false},      {0, 5, smallest, true},  {0, 5, 0.5f, true},
        {7, 7, 0.5f, false},      {7, 7, aboveHalf, true}, {7, 7, 0.25f, false},
        {0, 0, 0.0f, false},      {0, 0, 0.999f, false},   {10, 20, 0.0304f, true},
        {10, 20, 0.0303f, false}, // the threshold is 1/33 = 0.030303...
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeepsNearest(c.best, c.second, c.u), c.keepsNearest)
            << c.best << " " << c.second << " " << c.u;
    }

    // The same boundaries through the whole mapping: colour 1 at (10,0,0), colour 2 at
    // (30,0,0), the rest far away; pixel (10,0,0) has d1 = 0 < d2, pixel (20,0,0) d1 = d2.
    PaletteTable table;
    for (int p = 1; p <= PaletteCount; ++p) {
        table(p, 1) = RGBPack(10, 0, 0);
        table(p, 2) = RGBPack(30, 0, 0);
        for (int k = 3; k <= ColorsPerPalette; ++k) {
            // About 269 or more from either test pixel, so these colours never come among the two
            // nearest.
            table(p, k) = RGBPack(200, 200, static_cast<std::int16_t>(k));
        }
    }
    struct MappingCase {
        RGBValue pixel;
        float u;
        int chosen;
    };
    // The first pixel is colour 1 itself, so its threshold is 0; the second lies 10 from both
    // colours, so its threshold is 1/2. Each is tried with a draw on the threshold and one just
    // above it.
    const MappingCase mappingCases[] = {
        {RGBPack(10, 0, 0), 0.0f, 2},
        {RGBPack(10, 0, 0), smallest, 1},
        {RGBPack(20, 0, 0), 0.5f, 2},
        {RGBPack(20, 0, 0), aboveHalf, 1},
    };
    for (const MappingCase& c : mappingCases) {
        Surfaces surfaces(c.pixel);
        ScriptedSource random({c.u});
        const MappingResult result = MapSemiRandom(table, surfaces.source, surfaces.span(), random);
        // The picture is flat and the script holds a single value, so this cell stands for all the
        // others.
        EXPECT_EQ(result.ColorChoice(9, 17, 5), c.chosen) << c.pixel << " " << c.u;
    }
}

TEST(SemiRandomMapping, NearestTakenWithProbabilityThirtyTwoInThirtyThree) {
    // Pixel (100,100,100): colour 1 lies 10 away, colour 2 20 away, the rest about 173.
    PaletteTable table;
    for (int p = 1; p <= PaletteCount; ++p) {
        table(p, 1) = RGBPack(110, 100, 100);
        table(p, 2) = RGBPack(120, 100, 100);
        for (int k = 3; k <= ColorsPerPalette; ++k) {
            table(p, k) = 0;
        }
    }
    Surfaces surfaces(RGBPack(100, 100, 100));
    platform::RandomGenerator random(2024);
    const MappingResult result = MapSemiRandom(table, surfaces.source, surfaces.span(), random);
    int nearest = 0;
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int r = 1; r <= Side; ++r) {
            for (int c = 1; c <= Side; ++c) {
                const int k = result.ColorChoice(p, c, r);
                ASSERT_TRUE(k == 1 || k == 2);
                // Counts over all palettes together, which is sound because they hold the same
                // colours; it yields 16,384 trials from one picture.
                nearest += k == 1 ? 1 : 0;
            }
        }
    }
    // 16,384 draws: the standard deviation of the share is sqrt(p (1 - p) / n) = 0.00134;
    // five of them make the tolerance.
    const double share = nearest / 16384.0;
    // At twice the distance the second colour weighs 2^5 = 32 times less, hence 32 of 33. The
    // fixed seed makes the outcome repeatable.
    EXPECT_NEAR(share, 32.0 / 33.0, 0.0067);
}

TEST(SemiRandomMapping, ChoosesNearestOrSecondAndNeverBeatsClosest) {
    const PaletteTable table = startupTable();
    // Two generators, so that the number of draws a mapping makes has no influence on the pictures
    // that follow.
    platform::RandomGenerator pictures(99);
    platform::RandomGenerator random(100);
    for (int picture = 0; picture < 8; ++picture) {
        Surfaces surfaces(0);
        fillRandomPicture(surfaces.source, table, pictures, false);
        const MappingResult closest = MapClosest(table, surfaces.source, surfaces.span());
        const MappingResult semi = MapSemiRandom(table, surfaces.source, surfaces.span(), random);
        for (int p = 1; p <= PaletteCount; ++p) {
            // Holds palette by palette, because the closest mapping takes the least distance at
            // each pixel and no other choice can make the sum of squares smaller.
            EXPECT_GE(semi.PaletteError(p), closest.PaletteError(p)) << p;
            for (int r = 1; r <= Side; ++r) {
                for (int c = 1; c <= Side; ++c) {
                    const RGBValue pixel = surfaces.source.At(c - 1, r - 1);
                    std::array<double, ColorsPerPalette> distances{};
                    for (int k = 1; k <= ColorsPerPalette; ++k) {
                        distances[k - 1] = RGBDiff(pixel, table(p, k));
                    }
                    // Has to be read before the sort, which breaks the link between a colour's
                    // number and its place in the array.
                    const double chosen = distances[semi.ColorChoice(p, c, r) - 1];
                    std::sort(distances.begin(), distances.end());
                    // Compares distances and not numbers, since twins and equally distant colours
                    // make the number ambiguous.
                    ASSERT_TRUE(chosen == distances[0] || chosen == distances[1]);
                    ASSERT_EQ(RGBDiff(pixel, table(p, closest.ColorChoice(p, c, r))), distances[0]);
                }
            }
        }
    }
}

// The fast mappings against their plain transcriptions: the same choices, previews and
// error figures, bit for bit, on random pictures with failed reads, twins and values from
// outside the cube, with the start-up palettes and with random ones.
TEST(Mappings, FastAndPlainVersionsAgreeBitForBit) {
    platform::RandomGenerator pictures(4242);
    for (int picture = 0; picture < 60; ++picture) {
        PaletteTable table = startupTable();
        // The three variations run on cycles of 3, 2 and 5, so 60 pictures meet each combination
        // twice. Pictures 29 and 59, for example, have random palettes, outside values and a small
        // source all at once.
        if (picture % 3 == 2) {
            DrawRandomPalettes(table, pictures);
        }
        const bool outside = picture % 2 == 1;
        // Some sources are smaller than 32 x 32, so reads beyond their edge fail.
        const int sourceSide = picture % 5 == 4 ? 20 : Side;
        Surfaces fast(0, sourceSide);
        Surfaces plain(0, sourceSide);
        // Comes after the palettes are settled, because the sprinkled pixels are taken from the
        // table.
        fillRandomPicture(plain.source, table, pictures, outside);
        for (int y = 0; y < sourceSide; ++y) {
            for (int x = 0; x < sourceSide; ++x) {
                // Copied and not filled a second time: another fill would go on drawing from the
                // same generator and give a different picture.
                fast.source.Put(x, y, plain.source.At(x, y));
            }
        }
        SCOPED_TRACE(picture);

        const MappingResult closestFast = MapClosest(table, fast.source, fast.span());
        const MappingResult closestPlain = MapClosestReference(table, plain.source, plain.span());
        ASSERT_EQ(closestFast.ColorChoice, closestPlain.ColorChoice);
        for (int p = 1; p <= PaletteCount; ++p) {
            // Compares the bit patterns, which is stricter than comparing the doubles: 0.0 and
            // -0.0 would count as equal otherwise.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(closestFast.PaletteError(p)),
                      std::bit_cast<std::uint64_t>(closestPlain.PaletteError(p)));
        }

        const auto seed = static_cast<std::uint64_t>(picture) + 1;
        // Two generators from one seed give both versions the same draws, as long as each takes
        // them in the same order and number.
        platform::RandomGenerator randomFast(seed);
        platform::RandomGenerator randomPlain(seed);
        const MappingResult semiFast = MapSemiRandom(table, fast.source, fast.span(), randomFast);
        const MappingResult semiPlain =
            MapSemiRandomReference(table, plain.source, plain.span(), randomPlain);
        ASSERT_EQ(semiFast.ColorChoice, semiPlain.ColorChoice);
        for (int p = 1; p <= PaletteCount; ++p) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(semiFast.PaletteError(p)),
                      std::bit_cast<std::uint64_t>(semiPlain.PaletteError(p)));
            for (int y = 0; y < Side; ++y) {
                for (int x = 0; x < Side; ++x) {
                    // The semi-random runs came last on these surfaces, so it is their drawings
                    // that are compared here.
                    ASSERT_EQ(fast.preview(p).At(x, y), plain.preview(p).At(x, y));
                }
            }
        }
        // Both drew the same number of values, so the generators are still in step.
        ASSERT_EQ(randomFast.NextUniform(), randomPlain.NextUniform());
    }
}

} // namespace
