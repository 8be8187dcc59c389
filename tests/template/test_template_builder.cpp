/*
 * Builds the chart window against a fake host and checks the resulting labels, pixels, colours and
 * window sizes, then checks separately how setting texts become numbers and how those numbers are
 * limited. The fixture holds the palettes, the colour choices and the host, so repeated builds
 * within one test act on the same window until the host closes it. Expected places follow from one
 * pitch, the cell side plus the gap: with the default texts 12 + 2 = 14, and column c starts at 14
 * * c. The later tests push that arithmetic to fractional, negative, huge and zero sizes, and the
 * last one covers builds that must be refused.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "palette/Color.h"
#include "template/TemplateBuilder.h"
#include "tests/template/ChartFixtures.h"
#include "tests/template/FakeTemplateWindow.h"

namespace tessarine::chart {
namespace {

using testing::FakeTemplateHost;
using testing::FakeTemplateWindow;

// The order is cell side, font size, gap, then the three colour channels. Three channels of 30
// pack to 30 + 256 * 30 + 65536 * 30 = 1973790, the back colour expected below.
constexpr SettingsTexts DefaultTexts{"12", "7", "2", "30", "30", "30"};
constexpr ChartOptions NumbersOnly{Numbers::On, Quarters::Off};

// GoogleTest makes a new fixture object for each test, so a test may alter the tables or leave a
// window open without affecting the next one.
class TemplateBuilderTest : public ::testing::Test {
protected:
    // Passes the fixture's own host and tables, so a second call in the same test is a rebuild of
    // the open window, not a fresh start. The result is empty when the build is refused.
    std::optional<TemplateSettings> build(int palette, const SettingsTexts& texts = DefaultTexts,
                                          ChartOptions options = NumbersOnly) {
        return BuildTemplate(host, palette, texts, options, palettes, choices);
    }
    // Dereferences the host's window, which is null until a build has succeeded; assert the build
    // first. Call it again after a close, because the next build creates another window.
    FakeTemplateWindow& window() { return *host.window; }

    palette::PaletteTable palettes = testing::MakePalettes();
    palette::ColorChoiceTable choices = testing::MakeChoices();
    FakeTemplateHost host;
};

// One expected rectangle in pixels; item only names the row in a failure message.
struct Placement {
    const char* item;
    LabelId label;
    float left, top, width, height;
};

// Compares floats exactly, which works because the expected places are whole numbers that a float
// holds without rounding.
void expectPlacements(const FakeTemplateWindow& window, std::initializer_list<Placement> table) {
    for (const Placement& row : table) {
        const auto& label = window.label(row.label);
        EXPECT_EQ(label.left, row.left) << row.item;
        EXPECT_EQ(label.top, row.top) << row.item;
        EXPECT_EQ(label.width, row.width) << row.item;
        EXPECT_EQ(label.height, row.height) << row.item;
    }
}

// Cells are numbered row by row from 1, so cell 512 is row 16, column 32: left 32 * 14 = 448, top
// 16 * 14 = 224. The legend starts 35 pitches in, at 490, and its labels are 5 sides wide and 2
// sides high. lblHorizLine is the upright bar despite its name: it starts one pixel inside column
// 16, at 16 * 14 + 12 - 1 = 235, is gap + 2 = 4 wide, and is 32 * 12 + 31 * 2 = 446 high.
TEST_F(TemplateBuilderTest, DefaultSettingsGiveTheWorkedExample) {
    const auto settings = build(5);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->CellSide, 12);
    EXPECT_EQ(settings->CellFontSize, 7);
    EXPECT_EQ(settings->CellBetween, 2);
    EXPECT_EQ(settings->TemplateBackColor, 1973790);

    expectPlacements(window(), {
                                   {"cell 1", LabelId::Cell(1), 14, 14, 12, 12},
                                   {"cell 16", LabelId::Cell(16), 224, 14, 12, 12},
                                   {"cell 512", LabelId::Cell(512), 448, 224, 12, 12},
                                   {"cell 1024", LabelId::Cell(1024), 448, 448, 12, 12},
                                   {"legend 1", LabelId::Colors(1), 490, 36, 60, 24},
                                   {"legend 15", LabelId::Colors(15), 490, 372, 60, 24},
                                   {"caption", LabelId::Colors(0), 490, 14, 60, 24},
                                   {"lblHorizLine", LabelId::HorizLine(), 235, 14, 4, 446},
                                   {"lblVertLine", LabelId::VertLine(), 14, 235, 446, 4},
                               });
    // Legend rows step by twice the cell side, not by the pitch, so a wider gap does not spread
    // them.
    for (int k = 1; k <= 15; ++k) {
        EXPECT_EQ(window().label(LabelId::Colors(k)).top, 24.0f * k + 12) << "legend " << k;
    }
    EXPECT_EQ(window().pictureLeft, 490);
    // The picture's top is 32 * 14 + 12 - 34 = 426, measured from the bottom edge of the last cell
    // row.
    EXPECT_EQ(window().pictureTop, 426);
    // 35 * 14 + 5 * 12 = 550 pixels reach the legend's right edge, and 550 * 15.72 = 8646.
    EXPECT_EQ(window().outerWidth, 8646.0f);
    EXPECT_EQ(window().outerHeight, 7536.2f);
    EXPECT_EQ(window().backColor, 1973790);

    // Every cell shows its colour and number; colour (245, 2, 7) is numbered in (89, 102, 107).
    int knownCells = 0;
    // The choice table is read by column and then row, while label numbers run along the rows;
    // swapping either one would compare the wrong cells. Pixels count from 0, hence the - 1.
    // ASSERT stops at the first mismatch instead of reporting up to 1024 of them.
    for (int row = 1; row <= 32; ++row) {
        for (int column = 1; column <= 32; ++column) {
            const int n = choices(5, column, row);
            const auto& cell = window().label(LabelId::Cell(32 * (row - 1) + column));
            ASSERT_EQ(cell.backColor, palettes(5, n));
            ASSERT_EQ(cell.caption, std::to_string(n));
            ASSERT_EQ(cell.fontSize, 7.0f);
            // The number's colour adds 100 to each channel and wraps at 256: 245 + 100 = 345
            // becomes 89, while 2 and 7 become 102 and 107.
            ASSERT_EQ(cell.foreColor, palette::RGBPlus(palettes(5, n), 100));
            ASSERT_TRUE(cell.visible);
            ASSERT_EQ(window().pixel(column - 1, row - 1), palettes(5, n));
            if (n == 1) {
                EXPECT_EQ(cell.foreColor, testing::KnownNumberColor);
                ++knownCells;
            }
        }
    }
    // Without this, the known-colour check would pass unnoticed if no cell used colour 1.
    EXPECT_GT(knownCells, 0);
    EXPECT_EQ(window().label(LabelId::Colors(1)).foreColor, testing::KnownNumberColor);
    EXPECT_EQ(window().label(LabelId::Colors(1)).caption, "1");
    EXPECT_EQ(window().label(LabelId::Colors(15)).caption, "15");
    EXPECT_EQ(window().label(LabelId::Colors(0)).caption, "Palette 5/16");
    EXPECT_EQ(window().label(LabelId::Colors(0)).fontSize, 7.0f);
    // The caption label keeps its design colours; the prototype cell stays hidden in place.
    EXPECT_EQ(window().label(LabelId::Colors(0)).backColor, testing::PrototypeBackColor);
    EXPECT_FALSE(window().label(LabelId::Cell(0)).visible);
    EXPECT_EQ(window().label(LabelId::Cell(0)).left, 0);
}

TEST_F(TemplateBuilderTest, QuartersWidenTheMiddleGapsAndLowerThePicture) {
    ASSERT_TRUE(build(5, DefaultTexts, {Numbers::On, Quarters::On}));
    expectPlacements(window(), {
                                   {"cell 528", LabelId::Cell(528), 224, 252, 12, 12},
                                   {"cell 512", LabelId::Cell(512), 462, 224, 12, 12},
                                   {"cell 529", LabelId::Cell(529), 252, 252, 12, 12},
                                   {"cell 1024", LabelId::Cell(1024), 462, 462, 12, 12},
                                   {"cell 16", LabelId::Cell(16), 224, 14, 12, 12},
                                   {"lblHorizLine", LabelId::HorizLine(), 235, 14, 4, 446},
                                   {"lblVertLine", LabelId::VertLine(), 14, 235, 446, 4},
                               });
    EXPECT_EQ(window().pictureTop, 440);
    EXPECT_EQ(window().outerHeight, 7756.28f);
    EXPECT_EQ(window().outerWidth, 8646.0f);

    // The shift starts from the places just set, so it never adds up over builds.
    ASSERT_TRUE(build(5, DefaultTexts, {Numbers::On, Quarters::On}));
    // A shift added to the previous places would give 476 here and 454 for the picture.
    EXPECT_EQ(window().label(LabelId::Cell(1024)).left, 462);
    EXPECT_EQ(window().pictureTop, 440);
}

// The window is hidden before any change and shown last, and the single refresh must follow the
// last pixel write, or part of the picture would miss it.
TEST_F(TemplateBuilderTest, StepsRunInOrderWithOneRefreshAfterThePixels) {
    ASSERT_TRUE(build(3));
    const auto& log = window().log;
    // Guards the indexing below: on a shorter log, size() - 3 could wrap round to a huge unsigned
    // index. Five entries are the least that hold the steps named here.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log.front(), "hide");
    EXPECT_EQ(log[1], "back colour");
    EXPECT_EQ(log[log.size() - 3], "refresh");
    EXPECT_EQ(log[log.size() - 2], "size");
    EXPECT_EQ(log.back(), "show");
    EXPECT_EQ(window().refreshes, 1);
    EXPECT_EQ(window().pixelWrites, 1024);
    EXPECT_EQ(window().pixelsAfterRefresh, 0);
    // 1024 cells plus 15 legend labels; the labels with index 0 belong to the design and are not
    // created.
    EXPECT_EQ(window().created, 1039);
    EXPECT_EQ(window().misplacedCreations, 0);
    EXPECT_TRUE(window().shown);
}

// A rebuild resets the back colour from the settings but leaves the bars' colours alone, so a
// colour picked for a bar lasts until the window is closed.
TEST_F(TemplateBuilderTest, RebuildReusesTheLabelsAndRecoloursEverything) {
    ASSERT_TRUE(build(5));
    window().vertLine.backColor = 0x00AA00; // a bar colour picked by double-click
    window().horizLine.backColor = 0x00AA00;
    window().backColor = 0x0000AA; // a back colour picked by double-click
    // Resets the window's creation count, so the zero expected below speaks for the second build
    // alone. The host's count of windows runs on.
    host.ClearLog();

    ASSERT_TRUE(build(9));
    EXPECT_EQ(host.windowsCreated, 1);
    EXPECT_EQ(window().created, 0);
    // One more than the 1024 cells and the 15 legend labels, because index 0 holds the prototype
    // in each set.
    EXPECT_EQ(window().cells.size(), 1025u);
    EXPECT_EQ(window().colors.size(), 16u);
    for (int row = 1; row <= 32; ++row) {
        for (int column = 1; column <= 32; ++column) {
            const int n = choices(9, column, row);
            ASSERT_EQ(window().label(LabelId::Cell(32 * (row - 1) + column)).backColor,
                      palettes(9, n));
            ASSERT_EQ(window().pixel(column - 1, row - 1), palettes(9, n));
        }
    }
    for (int k = 1; k <= 15; ++k) {
        EXPECT_EQ(window().label(LabelId::Colors(k)).backColor, palettes(9, k));
    }
    EXPECT_EQ(window().label(LabelId::Colors(0)).caption, "Palette 9/16");
    EXPECT_EQ(window().backColor, 1973790);
    EXPECT_EQ(window().vertLine.backColor, 0x00AA00);
    EXPECT_EQ(window().horizLine.backColor, 0x00AA00);

    // After the user closes the window, the next build starts from the design again.
    host.Close();
    ASSERT_TRUE(build(16));
    EXPECT_EQ(host.windowsCreated, 2);
    EXPECT_EQ(window().created, 1039);
    EXPECT_EQ(window().vertLine.backColor, testing::DesignBarColor);
    EXPECT_EQ(window().horizLine.backColor, testing::DesignBarColor);
    EXPECT_EQ(window().label(LabelId::Colors(0)).caption, "Palette 16/16");
}

// With numbers off, the cells keep the prototype's text colour and font size, so the font setting
// reaches only the palette caption. The text 9 instead of the usual 7 makes that visible.
TEST_F(TemplateBuilderTest, NumbersOffLeavesCaptionsEmptyButNamesThePalette) {
    ASSERT_TRUE(build(16, {"12", "9", "2", "30", "30", "30"}, {Numbers::Off, Quarters::Off}));
    for (int cell = 1; cell <= 1024; ++cell) {
        const auto& label = window().label(LabelId::Cell(cell));
        ASSERT_EQ(label.caption, "");
        ASSERT_EQ(label.foreColor, testing::PrototypeForeColor);
        ASSERT_EQ(label.fontSize, testing::PrototypeFontSize);
    }
    for (int k = 1; k <= 15; ++k) {
        EXPECT_EQ(window().label(LabelId::Colors(k)).caption, "");
    }
    EXPECT_EQ(window().label(LabelId::Colors(0)).caption, "Palette 16/16");
    EXPECT_EQ(window().label(LabelId::Colors(0)).fontSize, 9.0f);
}

// With no gap the pitch equals the side, 12, so neighbours share an edge. The bars are still 0 + 2
// = 2 thick and start at 16 * 12 + 12 - 1 = 203, covering one pixel on either side of the seam.
TEST_F(TemplateBuilderTest, CellsTouchWithoutGapsAndTheBarsStayTwoPixels) {
    ASSERT_TRUE(build(1, {"12", "7", "0", "30", "30", "30"}));
    expectPlacements(window(), {
                                   {"cell 1", LabelId::Cell(1), 12, 12, 12, 12},
                                   {"cell 2", LabelId::Cell(2), 24, 12, 12, 12},
                                   {"cell 33", LabelId::Cell(33), 12, 24, 12, 12},
                                   {"lblHorizLine", LabelId::HorizLine(), 203, 12, 2, 384},
                                   {"lblVertLine", LabelId::VertLine(), 12, 203, 384, 2},
                               });
    // Width 15.72 * (35 * pitch + 5 * CellSide) depends on CellSide and CellBetween only.
    EXPECT_EQ(window().outerWidth, static_cast<float>(15.72 * (35 * 12 + 5 * 12)));
}

// Places are worked out in double and narrowed to float at the end, so the expected values are
// cast the same way. Cell 33 is the first of row 2: left 11.75, top 23.5.
TEST_F(TemplateBuilderTest, FractionalSettingsKeepSinglePrecisionPlaces) {
    ASSERT_TRUE(build(2, {"10.5", "6.5", "1.25", "30", "30", "30"}));
    const double pitch = 11.75;
    EXPECT_EQ(window().label(LabelId::Cell(33)).left, static_cast<float>(pitch));
    EXPECT_EQ(window().label(LabelId::Cell(33)).top, static_cast<float>(2 * pitch));
    EXPECT_EQ(window().label(LabelId::Cell(33)).width, 10.5f);
    EXPECT_EQ(window().label(LabelId::Cell(33)).fontSize, 6.5f);
    EXPECT_EQ(window().pictureTop, static_cast<float>(32 * pitch + 10.5 - 34));
}

TEST(LeadingNumber, ReadsTheNumberATextBeginsWith) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double expected;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first character that cannot
    // continue a decimal number: "0x1A" gives 0 from its first digit, and "2e" drops the exponent
    // that has no digits. The words inf and nan count as text and give 0, yet a number too large
    // for a double becomes infinity and one too small becomes 0.
    const Case cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"   7", 7},
        {"\t 3.5 x", 3.5},
        {"-3", -3},
        {"+4", 4},
        {".5", 0.5},
        {"5.", 5},
        {"1,5", 1},
        {"1.5e1x", 15},
        {"2e", 2},
        {"5 6", 5},
        {"inf", 0},
        {"nan", 0},
        {"-inf", 0},
        {"0x1A", 0},
        {".", 0},
        {"-", 0},
        {"1e999", infinity},
        {"-1e999", -infinity},
        {"1e-999", 0},
        {"0.000000000000000000000000000000000001e-400", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingNumber(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(CaptureSettings, KeepsTheLeadingNumbersAsRead) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        SettingsTexts texts;
        TemplateSettings expected;
    };
    // Each expected colour is red + 256 * green + 65536 * blue. In the rounding row 2.5 becomes 2,
    // 3.5 becomes 4 and 0.5 becomes 0; negative channels count as 0.
    const Case cases[] = {
        {{"12", "7", "2", "30", "30", "30"}, {12, 7, 2, 1973790}},
        {{"12abc", "7pt", "2 px", " 30", "30x", "30"}, {12, 7, 2, 1973790}},
        // Sizes are stored as typed, negative, zero or huge; the layout limits them.
        {{"-5", "-1", "-3", "0", "0", "0"}, {-5, -1, -3, 0}},
        {{"abc", "abc", "abc", "abc", "abc", "abc"}, {0, 0, 0, 0}},
        {{"1e999", "1e999", "-1e999", "0", "0", "0"}, {infinity, infinity, -infinity, 0}},
        {{"300", "501", "129", "0", "0", "0"}, {300, 501, 129, 0}},
        // Channels round half to even, saturate beyond 16 bits and pack above 255 as 255.
        {{"1", "1", "1", "2.5", "3.5", "0.5"}, {1, 1, 1, 2 + 256 * 4}},
        {{"1", "1", "1", "99999", "40000", "-7"}, {1, 1, 1, 255 + 256 * 255}},
        {{"1", "1", "1", "-99999", "1e999", "256"}, {1, 1, 1, 256 * 255 + 65536 * 255}},
    };
    for (const Case& c : cases) {
        const TemplateSettings got = CaptureSettings(c.texts);
        const std::string label = std::string(c.texts.CellSide) + " / " +
                                  std::string(c.texts.CellFontSize) + " / " +
                                  std::string(c.texts.CellBetween) + " / " + std::string(c.texts.R);
        EXPECT_EQ(got.CellSide, c.expected.CellSide) << label;
        EXPECT_EQ(got.CellFontSize, c.expected.CellFontSize) << label;
        EXPECT_EQ(got.CellBetween, c.expected.CellBetween) << label;
        EXPECT_EQ(got.TemplateBackColor, c.expected.TemplateBackColor) << label;
    }
}

// Capturing keeps sizes as typed, so these limits are what the layout relies on: side 0 to 256,
// font 1 to 500, gap -128 to 128. Not-a-number must be caught as well, since it fails every
// ordered comparison; it ends as side 0, font 1 and gap 0.
TEST(UsableSizes, KeepEveryLayoutSizeWithinTheLimits) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TemplateSettings settings;
        LayoutSizes expected;
    };
    const Case cases[] = {
        {{12, 7, 2, 0}, {12, 7, 2}},
        // A negative side counts as 0 and a font size is at least a point; a negative gap
        // stays as it is down to the most negative one.
        {{-5, -1, -3, 0}, {0, 1, -3}},
        {{12, 0.5, -0.5, 0}, {12, 1, -0.5}},
        {{12, 7, -500, 0}, {12, 7, -128}},
        // Huge sizes are capped: the window stays within 16384 pixels, fonts within 500.
        {{infinity, infinity, infinity, 0}, {256, 500, 128}},
        {{-infinity, -infinity, -infinity, 0}, {0, 1, -128}},
        {{300, 501, 129, 0}, {256, 500, 128}},
        {{notANumber, notANumber, notANumber, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const LayoutSizes got = UsableSizes(c.settings);
        const std::string label = std::to_string(c.settings.CellSide) + " / " +
                                  std::to_string(c.settings.CellFontSize) + " / " +
                                  std::to_string(c.settings.CellBetween);
        EXPECT_EQ(got.side, c.expected.side) << label;
        EXPECT_EQ(got.fontSize, c.expected.fontSize) << label;
        EXPECT_EQ(got.between, c.expected.between) << label;
    }
}

// Gaps from -2 to 0 leave every size at 0 or above, so the formulas apply as written.
TEST_F(TemplateBuilderTest, SmallNegativeGapsLetTheCellsOverlap) {
    struct Case {
        const char* between;
        float cell2Left, barWidth, horizLineLeft, outerWidth;
    };
    // For a gap of -1 the pitch is 11: cell 2 starts at 22, the bar is -1 + 2 = 1 wide and starts
    // at 16 * 11 + 12 - 1 = 187, and the window is 15.72 * (35 * 11 + 60) = 6995.4 wide. At -2 the
    // bar reaches exactly 0.
    const Case cases[] = {
        {"-1", 22, 1, 187, 6995.4f},
        {"-0.5", 23, 1.5f, 195, static_cast<float>(15.72 * (35 * 11.5 + 60))},
        {"-2", 20, 0, 171, static_cast<float>(15.72 * (35 * 10 + 60))},
    };
    for (const Case& c : cases) {
        const auto settings = build(3, {"12", "7", c.between, "30", "30", "30"});
        ASSERT_TRUE(settings.has_value()) << c.between;
        EXPECT_EQ(settings->CellBetween, std::stod(c.between)) << c.between;
        EXPECT_EQ(window().label(LabelId::Cell(2)).left, c.cell2Left) << c.between;
        EXPECT_EQ(window().label(LabelId::HorizLine()).width, c.barWidth) << c.between;
        EXPECT_EQ(window().label(LabelId::VertLine()).height, c.barWidth) << c.between;
        EXPECT_EQ(window().label(LabelId::HorizLine()).left, c.horizLineLeft) << c.between;
        EXPECT_EQ(window().outerWidth, c.outerWidth) << c.between;
    }
}

// Below -2 only the bars' thickness would turn negative; it alone is held at 0.
TEST_F(TemplateBuilderTest, OnlySizesThatWouldBeNegativeAreHeldAtZero) {
    ASSERT_TRUE(build(3, {"12", "7", "-5", "30", "30", "30"}));
    EXPECT_EQ(window().label(LabelId::Cell(2)).left, 14); // pitch 7
    EXPECT_EQ(window().label(LabelId::Cell(2)).width, 12);
    EXPECT_EQ(window().label(LabelId::HorizLine()).width, 0);
    EXPECT_EQ(window().label(LabelId::HorizLine()).height, 32 * 12 - 31 * 5);
    EXPECT_EQ(window().label(LabelId::HorizLine()).left, 16 * 7 + 12 - 1);

    // A gap that swallows the whole grid leaves no bar and a window of no size.
    ASSERT_TRUE(build(3, {"12", "7", "-100", "30", "30", "30"}));
    EXPECT_EQ(window().label(LabelId::HorizLine()).height, 0);
    EXPECT_EQ(window().label(LabelId::VertLine()).width, 0);
    EXPECT_EQ(window().label(LabelId::Cell(1)).width, 12);
    EXPECT_EQ(window().outerWidth, 0);
    EXPECT_EQ(window().outerHeight, 0);
}

// At the caps the pitch is 256 + 128 = 384, so the width is 35 * 384 + 5 * 256 = 14720 pixels, or
// about 231398 twips against the limit of 245760. Raising a cap in UsableSizes needs this sum done
// again, including the extra pitch of height that quarters add.
TEST_F(TemplateBuilderTest, HugeSettingsKeepTheWindowWithinLimits) {
    constexpr float LargestWindowTwips = 16384 * 15;
    for (const ChartOptions options :
         {ChartOptions{Numbers::On, Quarters::Off}, ChartOptions{Numbers::On, Quarters::On}}) {
        ASSERT_TRUE(build(4, {"1e999", "1e999", "99999999", "0", "0", "0"}, options));
        EXPECT_LE(window().outerWidth, LargestWindowTwips);
        EXPECT_LE(window().outerHeight, LargestWindowTwips);
        EXPECT_EQ(window().label(LabelId::Cell(1)).fontSize, 500.0f);
    }
}

// Both texts read as 0, so the pitch is 0 and the cells collapse onto one point. The bars keep
// their 2 pixels and the picture's top falls to 0 + 0 - 34, a negative place that is accepted.
TEST_F(TemplateBuilderTest, ZeroSizedCellsStillBuild) {
    ASSERT_TRUE(build(7, {"abc", "7", "abc", "30", "30", "30"}));
    EXPECT_EQ(window().label(LabelId::Cell(1024)).width, 0);
    EXPECT_EQ(window().label(LabelId::Colors(0)).width, 0);
    EXPECT_EQ(window().label(LabelId::HorizLine()).width, 2);
    EXPECT_EQ(window().pictureTop, -34);
    EXPECT_TRUE(window().shown);
}

// Palettes run from 1 to 16 and colour numbers from 1 to 15; anything else refuses the whole
// build.
TEST_F(TemplateBuilderTest, WithoutColourNumbersNothingIsBuilt) {
    for (const int palette : {0, 17, -1}) {
        EXPECT_FALSE(build(palette)) << palette;
    }
    palette::ColorChoiceTable unmapped; // what a table holds before any mapping: zeros
    EXPECT_FALSE(BuildTemplate(host, 5, DefaultTexts, NumbersOnly, palettes, unmapped));
    // Spoils only the last cell of palette 5, so a check that stopped early would miss it.
    choices(5, 32, 32) = 16;
    EXPECT_FALSE(build(5));
    // Refusal comes before the host is touched: no window is created and none is hidden, so a
    // failed build leaves the screen as it was.
    EXPECT_EQ(host.hides, 0);
    EXPECT_EQ(host.window, nullptr);
    // Another palette of the same table is whole and builds.
    EXPECT_TRUE(build(6));
}

} // namespace
} // namespace tessarine::chart
