/*
 * Checks the sixteen-palette colour table from two sides: the startup colours, and the colours
 * drawn at random. The startup tests fill a fresh table and compare it with a text file of red,
 * green and blue values, then with a few packed numbers and the known repeated colours. The random
 * tests first feed scripted draws, so each result can be worked out by hand, and then use a real
 * generator to show that reseeding happens before drawing. Palettes and colours both count from 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "palette/Color.h"
#include "palette/PaletteTable.h"
#include "tests/palette/ScriptedSource.h"

namespace {

using namespace tessarine;
using namespace tessarine::palette;
using tessarine::testing::ScriptedSource;

PaletteTable startupTable() {
    PaletteTable table;
    FillStartupPalettes(table);
    return table;
}

TEST(PaletteTable, StartupPalettesMatchTheSeparateTranscription) {
    std::ifstream file(TESSARINE_PALETTE_TABLE_FILE);
    ASSERT_TRUE(file) << TESSARINE_PALETTE_TABLE_FILE;
    const PaletteTable table = startupTable();
    // One larger in each dimension because both indices start at 1; row 0 and column 0 stay
    // unused.
    bool seen[PaletteCount + 1][ColorsPerPalette + 1] = {};
    int entries = 0;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        int palette = 0, colour = 0, red = -1, green = -1, blue = -1;
        ASSERT_TRUE(fields >> palette >> colour >> red >> green >> blue) << line;
        ASSERT_GE(palette, 1);
        ASSERT_LE(palette, PaletteCount);
        ASSERT_GE(colour, 1);
        ASSERT_LE(colour, ColorsPerPalette);
        // Refusing a repeated entry gives the final count its meaning: 240 accepted lines can then
        // only be 240 different entries, with none left out.
        ASSERT_FALSE(seen[palette][colour]) << line;
        seen[palette][colour] = true;
        ++entries;
        // Red sits in the lowest byte, so 245, 2, 7 packs to 245 + 512 + 458752 = 459509.
        EXPECT_EQ(table(palette, colour), red + 256 * green + 65536 * blue)
            << "palette " << palette << " colour " << colour;
    }
    EXPECT_EQ(entries, PaletteCount * ColorsPerPalette);
}

TEST(PaletteTable, NamedEntriesAndTwins) {
    const PaletteTable table = startupTable();
    EXPECT_EQ(table(1, 1), 459509);
    EXPECT_EQ(table(2, 15), 16777215);
    EXPECT_EQ(table(14, 15), 0);
    EXPECT_EQ(table(15, 15), 0);
    EXPECT_EQ(table(16, 14), 0);
    EXPECT_EQ(table(1, 15), RGBPack(253, 254, 254));

    struct Twin {
        int palette, lower, higher;
        RGBValue colour;
    };
    const Twin twins[] = {
        {2, 3, 6, RGBPack(254, 255, 128)},  {14, 1, 4, RGBPack(235, 227, 231)},
        {15, 1, 5, RGBPack(236, 240, 243)}, {15, 2, 4, RGBPack(242, 245, 245)},
        {15, 13, 14, RGBPack(35, 42, 65)},
    };
    int twinPairs = 0;
    for (const Twin& t : twins) {
        EXPECT_EQ(table(t.palette, t.lower), t.colour) << t.palette << "/" << t.lower;
        EXPECT_EQ(table(t.palette, t.higher), t.colour) << t.palette << "/" << t.higher;
    }
    // No palette holds any other repeated colour.
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int a = 1; a <= ColorsPerPalette; ++a) {
            for (int b = a + 1; b <= ColorsPerPalette; ++b) {
                // Counts pairs, not colours: a colour held three times in one palette would add 3.
                // With the five twins confirmed above, a total of 5 rules out any other repeat.
                twinPairs += table(p, a) == table(p, b) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(twinPairs, 5);
}

TEST(PaletteTable, RandomDrawsFillPaletteByPaletteWithWholeColours) {
    // Draw i (from 0) decides entry (i / 15 + 1, i % 15 + 1).
    std::vector<float> values;
    for (int i = 0; i < PaletteCount * ColorsPerPalette; ++i) {
        values.push_back(static_cast<float>(i + 1) / 256.0f);
    }
    values.front() = 0.0f;
    // The largest float below 1 is 1 - 2^-24, which scales to exactly 16777215, the top colour.
    // The first value, 0, covers the bottom of the range.
    values.back() = std::nextafter(1.0f, 0.0f);
    ScriptedSource source(values);
    PaletteTable table;
    DrawRandomPalettes(table, source);
    // One draw makes a whole colour; drawing each channel separately would take 720.
    EXPECT_EQ(source.draws, 240u);
    EXPECT_EQ(table(1, 1), 0);
    EXPECT_EQ(table(1, 2), 2 * 65536);  // floor(2/256 * 2^24)
    EXPECT_EQ(table(2, 1), 16 * 65536); // the 16th draw starts palette 2
    EXPECT_EQ(table(16, 14), 239 * 65536);
    EXPECT_EQ(table(16, 15), 16777215); // the 240th draw, just below 1
    // Both ends were overwritten, so only draws 1 to 238 follow the formula. Dividing by 256 is
    // exact in a float, which allows comparison for equality.
    for (int i = 1; i < 239; ++i) {
        EXPECT_EQ(table(i / 15 + 1, i % 15 + 1), (i + 1) * 65536) << i;
    }
}

TEST(PaletteTable, RandomPalettesReseedFirstAndGiveProperColours) {
    platform::RandomGenerator random(7);
    PaletteTable table;
    RandomPalettes(table, random);

    // Same seed, but drawn without the reseed: had RandomPalettes kept the caller's seed, all 240
    // entries would match. The limit below leaves room for two chance matches.
    platform::RandomGenerator unseeded(7);
    PaletteTable fromSeven;
    DrawRandomPalettes(fromSeven, unseeded);
    int same = 0;
    for (int p = 1; p <= PaletteCount; ++p) {
        for (int c = 1; c <= ColorsPerPalette; ++c) {
            EXPECT_GE(table(p, c), 0);
            EXPECT_LE(table(p, c), 16777215);
            same += table(p, c) == fromSeven(p, c) ? 1 : 0;
        }
    }
    // The clock reseed comes before the draws, so the seed the caller set has no say.
    EXPECT_LT(same, 3);
}

} // namespace
