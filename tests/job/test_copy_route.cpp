/*
 * Checks MakeCopyRoute and RunLine on a small chart whose runs can be counted by hand. blockChart
 * builds the chart, and a parameterized test walks the route for three pairings of order and
 * layering to show that its runs cover the grid exactly. Two further tests pin the sequence of the
 * runs and the text for a run as cells are marked done. Cells are zero-based indices, row after
 * row, while the rows and columns of a run count from 1.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "job/CopyRoute.h"

using namespace tessarine;
using namespace tessarine::job;

namespace {

// Background 1, a block of 4 in rows 5..6, columns 3..9, a stripe of 2 down column 20.
chart::ChartDocument blockChart() {
    std::array<int, chart::GridCells> numbers{};
    numbers.fill(1);
    for (int row = 5; row <= 6; ++row) {
        for (int column = 3; column <= 9; ++column) {
            // Row 5, column 3 lands at 4 * 32 + 2 = 130.
            numbers[static_cast<std::size_t>((row - 1) * 32 + column - 1)] = 4;
        }
    }
    for (int row = 1; row <= 32; ++row) {
        numbers[static_cast<std::size_t>((row - 1) * 32 + 19)] = 2;
    }
    std::array<RGBValue, palette::ColorsPerPalette> colors{};
    for (int k = 0; k < palette::ColorsPerPalette; ++k) {
        colors[static_cast<std::size_t>(k)] = 0x101010 * k;
    }
    return chart::MakeChartDocument(numbers, colors,
                                    {.palette = 7, .mappingName = {}, .pictureName = {}});
}

struct RouteCase {
    const char* name;
    CopyOrder order;
    Layering layering;
    std::size_t runs;
};

class EveryRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(EveryRoute, CoversEveryCellOnceInItsOwnColour) {
    const chart::ChartDocument chart = blockChart();
    const std::vector<CopyRun> route = MakeCopyRoute(chart, GetParam().order, GetParam().layering);
    EXPECT_EQ(route.size(), GetParam().runs);
    std::set<int> seen;
    for (const CopyRun& run : route) {
        for (const int cell : run.cells) {
            // A failed insert exposes a cell copied twice; with the size check after the loop, it
            // also proves that none is left out.
            EXPECT_TRUE(seen.insert(cell).second) << "cell " << cell << " twice";
            EXPECT_EQ(chart.numbers[static_cast<std::size_t>(cell)], run.number);
        }
        // The layered fill is exempt because its span is the whole grid while its cells are just
        // the 978 of colour 1.
        if (GetParam().layering == Layering::CellsOnly ||
            GetParam().order == CopyOrder::ReadingOrder) {
            // A run never spans a cell of another colour.
            EXPECT_EQ(static_cast<int>(run.cells.size()), run.last - run.first + 1);
        }
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(chart::GridCells));
}

// In reading order a plain row splits into 1, 2, 1, and rows 5 and 6 into 1, 4, 1, 2, 1, which
// gives 90 + 10 = 100 runs.
INSTANTIATE_TEST_SUITE_P(
    Routes, EveryRoute,
    ::testing::Values(
        // The fill, then 32 runs of colour 2 and two of colour 4.
        RouteCase{"ByColourLayered", CopyOrder::ByColour, Layering::Layered, 1 + 32 + 2},
        // Colour 1 run by run: two per row, three in rows 5 and 6.
        RouteCase{"ByColourCellsOnly", CopyOrder::ByColour, Layering::CellsOnly,
                  (30 * 2 + 2 * 3) + 32 + 2},
        RouteCase{"ReadingOrder", CopyOrder::ReadingOrder, Layering::Layered, 30 * 3 + 2 * 5}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST(CopyRoute, ByColourFollowsThePlanAndReadingOrderTheRows) {
    const chart::ChartDocument chart = blockChart();
    const std::vector<CopyRun> plan = MakeCopyRoute(chart, CopyOrder::ByColour, Layering::Layered);
    EXPECT_TRUE(plan.front().wholeGrid);
    EXPECT_EQ(plan.front().number, 1);
    EXPECT_EQ(plan[1].number, 2);
    EXPECT_EQ(plan.back().number, 4);

    const std::vector<CopyRun> rows =
        MakeCopyRoute(chart, CopyOrder::ReadingOrder, Layering::Layered);
    // The cells are taken from the run itself, so this comparison tests the other fields.
    EXPECT_EQ(rows[0], (CopyRun{.number = 1,
                                .row = 1,
                                .first = 1,
                                .last = 19,
                                .wholeGrid = false,
                                .cells = rows[0].cells}));
    EXPECT_EQ(rows[1].number, 2);
    EXPECT_EQ(rows[1].first, 20);
}

TEST(CopyRoute, TheLineSaysColourCellsLeftRunAndPlace) {
    const chart::ChartDocument chart = blockChart();
    const std::vector<CopyRun> route = MakeCopyRoute(chart, CopyOrder::ByColour, Layering::Layered);
    DoneCells done;
    // Colour 4 comes last with one run per row, so the second run from the end is its row 5.
    const std::size_t firstOfFour = route.size() - 2;
    EXPECT_EQ(RunLine(chart, route, firstOfFour, done),
              "Colour 4: 14 cells left, run 1 of 2; row 5, columns 3-9");
    // Marking the seven cells of row 5 takes the colour's count from 14 to 7, while the run
    // numbering still counts finished runs.
    for (const int cell : route[firstOfFour].cells) {
        done.set(static_cast<std::size_t>(cell));
    }
    EXPECT_TRUE(RunDone(route[firstOfFour], done));
    EXPECT_EQ(RunLine(chart, route, firstOfFour + 1, done),
              "Colour 4: 7 cells left, run 2 of 2; row 6, columns 3-9");
    EXPECT_EQ(RunLine(chart, route, 1, done),
              "Colour 2: 32 cells left, run 1 of 32; row 1, column 20");
    // 1024 cells less 32 of colour 2 and 14 of colour 4 leave 978.
    EXPECT_EQ(RunLine(chart, route, 0, done),
              "Colour 1: 978 cells left, run 1 of 1; fill the whole grid");
    // An index one past the last run is valid input and gives the closing line.
    EXPECT_EQ(RunLine(chart, route, route.size(), done), "Every cell is done.");
}

} // namespace
