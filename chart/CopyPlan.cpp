/*
 * Works out an order for copying a chart by hand, one colour at a time, and puts it into words.
 * The used colours are sorted by count, twins are drawn together, and each becomes a step with its
 * runs of cells. The first step fills the whole grid and the later ones go over it, so the steps
 * must be followed in order. The plan also carries two counts of colour changes, its own and that
 * of copying cell by cell, for the summary.
 */
#include "chart/CopyPlan.h"

#include <algorithm>
#include <numeric>

#include "chart/ChartDocument.h"

namespace tessarine::chart {
namespace {

using Grid = std::array<int, GridCells>;

std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string RowRuns::Text() const {
    std::string text = "row ";
    text += std::to_string(row);
    text += ':';
    // The first run follows a space and the rest a comma, as in "row 3: 1-4, 7"; a run of one cell
    // is written as a single number.
    const char* separator = " ";
    for (const CellRun& run : runs) {
        text += separator;
        text += std::to_string(run.first);
        if (run.last != run.first) {
            text += '-';
            text += std::to_string(run.last);
        }
        separator = ", ";
    }
    return text;
}

// For example "Colour 3 (#FF0000), 12 cells, the same colour as 5 and 9:". The closing colon leads
// into the rows that Text() lists below it.
std::string CopyStep::Heading() const {
    std::string text = "Colour " + std::to_string(number) + " (" + HexText(color) + "), " +
                       plural(count, "cell", "cells");
    if (!twins.empty()) {
        text += ", the same colour as";
        const char* separator = " ";
        for (const int twin : twins) {
            text += separator;
            text += std::to_string(twin);
            separator = " and ";
        }
    }
    text += fill ? ": fill the whole grid." : ":";
    return text;
}

std::string CopyPlan::Summary() const {
    return plural(static_cast<int>(steps.size()), "colour", "colours") + ", " +
           plural(switches, "change", "changes") +
           " of colour (cell by cell along the rows: " + std::to_string(rowByRowSwitches) + ").";
}

std::string CopyPlan::Text() const {
    std::string text = Summary() + "\n";
    int position = 0;
    for (const CopyStep& step : steps) {
        text += std::to_string(++position) + ". " + step.Heading() + "\n";
        // The fill step has its rows too, but they are not listed: filling the grid already covers
        // them.
        if (step.fill) {
            continue;
        }
        for (const RowRuns& row : step.rows) {
            text += "   " + row.Text() + "\n";
        }
    }
    return text;
}

// Columns 2, 3, 4 and 7 of a row become the runs 2-4 and 7. Rows without the number are left out,
// so the result is empty for an unused colour. Runs never cross from one row to the next.
std::vector<RowRuns> RunsOf(const Grid& numbers, int number) {
    std::vector<RowRuns> rows;
    for (int row = 1; row <= GridSide; ++row) {
        RowRuns runs{.row = row, .runs = {}};
        for (int column = 1; column <= GridSide; ++column) {
            if (numbers[static_cast<std::size_t>((row - 1) * GridSide + column - 1)] != number) {
                continue;
            }
            // Columns are visited in rising order, so only the latest run can be extended.
            if (!runs.runs.empty() && runs.runs.back().last == column - 1) {
                runs.runs.back().last = column;
            } else {
                runs.runs.push_back({column, column});
            }
        }
        if (!runs.runs.empty()) {
            rows.push_back(std::move(runs));
        }
    }
    return rows;
}

CopyPlan MakeCopyPlan(const Grid& numbers,
                      const std::array<RGBValue, palette::ColorsPerPalette>& colors) {
    constexpr int colorCount = palette::ColorsPerPalette;
    std::array<int, colorCount> counts{};
    for (const int number : numbers) {
        // A number outside 1..15 would index past the counts. It is passed over and so gets no
        // step.
        if (number >= 1 && number <= colorCount) {
            ++counts[static_cast<std::size_t>(number - 1)];
        }
    }
    const auto countOf = [&](int number) { return counts[static_cast<std::size_t>(number - 1)]; };
    const auto colorOf = [&](int number) { return colors[static_cast<std::size_t>(number - 1)]; };

    // The used colours by falling count, ties by number.
    std::vector<int> byCount;
    for (int number = 1; number <= colorCount; ++number) {
        if (countOf(number) > 0) {
            byCount.push_back(number);
        }
    }
    // byCount is in number order at this point, and the stable sort keeps that order among equal
    // counts.
    std::stable_sort(byCount.begin(), byCount.end(),
                     [&](int a, int b) { return countOf(a) > countOf(b); });

    // Each twin goes straight after the first of its colour to come up.
    std::vector<int> order;
    // With counts of 500, 324 and 200 for colours 1, 2 and 3, where 3 is a twin of 1, the order
    // becomes 1, 3, 2. The search at the top skips colour 3 when its own turn comes, so no colour
    // gets two steps.
    for (const int number : byCount) {
        if (std::find(order.begin(), order.end(), number) != order.end()) {
            continue;
        }
        order.push_back(number);
        for (const int other : byCount) {
            if (other != number && colorOf(other) == colorOf(number) &&
                std::find(order.begin(), order.end(), other) == order.end()) {
                order.push_back(other);
            }
        }
    }

    CopyPlan plan;
    for (const int number : order) {
        CopyStep step;
        step.number = number;
        step.color = colorOf(number);
        step.count = countOf(number);
        // True only for the first step, which has the highest count, so the fill saves the most
        // cells from being set one by one.
        step.fill = plan.steps.empty();
        // Looks through all fifteen numbers, so a twin that no cell uses is still named in the
        // heading although it has no step.
        for (int other = 1; other <= colorCount; ++other) {
            if (other != number && colorOf(other) == step.color) {
                step.twins.push_back(other);
            }
        }
        step.rows = RunsOf(numbers, number);
        plan.steps.push_back(std::move(step));
    }
    // Three steps need two changes; the lower bound keeps a plan without steps at 0 instead of -1.
    // Going on to a twin counts as a change.
    plan.switches = std::max(0, static_cast<int>(plan.steps.size()) - 1);
    // Runs on across row ends: index 32, the first cell of row 2, is compared with index 31, the
    // last of row 1. Numbers are compared, not colours, so neighbouring twins count here as well.
    for (std::size_t index = 1; index < numbers.size(); ++index) {
        if (numbers[index] != numbers[index - 1]) {
            ++plan.rowByRowSwitches;
        }
    }
    return plan;
}

} // namespace tessarine::chart
