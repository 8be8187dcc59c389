/*
 * Removes specks, regions of one or two cells joined by their sides, by giving them the colour of
 * an adjacent cell where the loss of likeness to the source stays within a budget. TidyCells runs
 * a Tidier over one grid; TidyMapping does so for each palette in parallel, sharing only read-only
 * inputs and writing separate results. FiguresOf measures a grid with the same idea of neighbours,
 * so figures from before and after can be compared. WithNumbers puts a changed grid into a copy of
 * a chart.
 */
#include "chart/Tidy.h"

#include <cmath>
#include <limits>

#include "palette/PaletteWorkers.h"

namespace tessarine::chart {

namespace {

constexpr int Side = GridSide;
constexpr int Colors = palette::ColorsPerPalette;

// The cells left, right, above and below a cell that lie inside the grid.
struct Neighbours {
    std::array<int, 4> cells{};
    int count = 0;
};

// Corners have two neighbours, edges three and inner cells four. The column tests stop a row from
// running into the next: with 32 columns, cells 31 and 32 are consecutive but not neighbours.
Neighbours neighboursOf(int cell) {
    Neighbours around;
    const int row = cell / Side;
    const int column = cell % Side;
    if (column > 0) {
        around.cells[static_cast<std::size_t>(around.count++)] = cell - 1;
    }
    if (column < Side - 1) {
        around.cells[static_cast<std::size_t>(around.count++)] = cell + 1;
    }
    if (row > 0) {
        around.cells[static_cast<std::size_t>(around.count++)] = cell - Side;
    }
    if (row < Side - 1) {
        around.cells[static_cast<std::size_t>(around.count++)] = cell + Side;
    }
    return around;
}

// One speck: its one or two cells.
struct Speck {
    std::array<int, 2> cells{};
    int size = 0;

    // A single cell is stored in both slots, so the second one counts only when the size is 2.
    [[nodiscard]] bool Holds(int cell) const {
        return cells[0] == cell || (size == 2 && cells[1] == cell);
    }
};

// Works on its own copy of the grid and keeps the original for measuring. The source and palette
// colours are held by reference and must outlive the object.
class Tidier {
public:
    Tidier(const CellNumbers& numbers, const SourceLab& source, const PaletteLab& colors,
           double budget)
        : numbers_(numbers), original_(numbers), source_(source), colors_(colors), budget_(budget) {
        difference_.fill(Unknown);
    }

    // Scans until a whole pass changes nothing, because one recolouring can give an earlier speck
    // a new choice of neighbours. This ends: a speck is a complete region, and taking an adjacent
    // colour merges it with at least one other, so the number of regions falls each time.
    TidyOutcome Run() {
        bool changed = true;
        while (changed) {
            changed = false;
            for (int cell = 0; cell < GridCells; ++cell) {
                Speck speck;
                if (speckStartingAt(cell, speck) && recolour(speck)) {
                    changed = true;
                }
            }
        }
        TidyOutcome outcome;
        outcome.numbers = numbers_;
        for (std::size_t cell = 0; cell < numbers_.size(); ++cell) {
            // Compares the end with the start, so a cell recoloured several times counts once, and
            // one that returned to its first number does not count.
            outcome.tidiedCells += numbers_[cell] != original_[cell];
        }
        return outcome;
    }

private:
    // A colour difference is never negative, so -1 cannot be mistaken for a computed value.
    static constexpr double Unknown = -1.0;

    [[nodiscard]] int at(int cell) const { return numbers_[static_cast<std::size_t>(cell)]; }

    // The speck whose first cell in reading order is cell, if cell begins one.
    bool speckStartingAt(int cell, Speck& speck) const {
        const Neighbours around = neighboursOf(cell);
        int same = 0;
        int partner = -1;
        for (int k = 0; k < around.count; ++k) {
            if (at(around.cells[static_cast<std::size_t>(k)]) == at(cell)) {
                ++same;
                partner = around.cells[static_cast<std::size_t>(k)];
            }
        }
        if (same == 0) {
            speck = {{cell, cell}, 1};
            return true;
        }
        // More than one equal neighbour means at least three joined cells. A partner earlier in
        // reading order means the pair is reported from that cell instead, so each pair is found
        // once.
        if (same > 1 || partner < cell) {
            return false;
        }
        const Neighbours aroundPartner = neighboursOf(partner);
        for (int k = 0; k < aroundPartner.count; ++k) {
            const int other = aroundPartner.cells[static_cast<std::size_t>(k)];
            // Another equal cell beside the partner makes the region three cells or larger, hence
            // no speck.
            if (other != cell && at(other) == at(cell)) {
                return false;
            }
        }
        speck = {{cell, partner}, 2};
        return true;
    }

    double differenceOf(int cell, int number) {
        // Each cell has a block of 15 entries, one per colour: cell 2 in colour 3 is entry 2 * 15
        // + 3 - 1 = 32.
        double& known = difference_[static_cast<std::size_t>(cell * Colors + number - 1)];
        if (known == Unknown) {
            known = palette::Ciede2000(source_[static_cast<std::size_t>(cell)],
                                       colors_[static_cast<std::size_t>(number - 1)]);
        }
        return known;
    }

    // Measured from the cell's original colour, not its present one, so repeated recolouring
    // cannot creep past the budget. With differences of 4.0 originally and 6.5 now, the rise is
    // 2.5; a closer colour gives a negative rise.
    double riseOf(int cell, int number) {
        return differenceOf(cell, number) -
               differenceOf(cell, original_[static_cast<std::size_t>(cell)]);
    }

    // Changes of colour that copying along the rows meets where the speck's cells meet the
    // cells before and after them, with the speck in colour number.
    [[nodiscard]] int switchesAround(const Speck& speck, int number) const {
        const auto colourAt = [&](int cell) { return speck.Holds(cell) ? number : at(cell); };
        int switches = 0;
        for (int k = 0; k < speck.size; ++k) {
            const int cell = speck.cells[static_cast<std::size_t>(k)];
            if (cell > 0 && !speck.Holds(cell - 1)) {
                switches += colourAt(cell - 1) != number;
            }
            if (cell < GridCells - 1 && !speck.Holds(cell + 1)) {
                switches += colourAt(cell + 1) != number;
            }
        }
        return switches;
    }

    // Tries the colours bordering the speck and takes the cheapest, its cost being the weighted
    // switches plus the rises of its cells. The result tells Run whether the grid changed.
    bool recolour(const Speck& speck) {
        // One entry more than there are colours, so that numbers from 1 index it directly.
        std::array<bool, Colors + 1> tried{};
        int bestNumber = 0;
        double bestCost = std::numeric_limits<double>::infinity();
        for (int k = 0; k < speck.size; ++k) {
            const Neighbours around = neighboursOf(speck.cells[static_cast<std::size_t>(k)]);
            for (int n = 0; n < around.count; ++n) {
                const int neighbour = around.cells[static_cast<std::size_t>(n)];
                const int number = at(neighbour);
                // A neighbour outside the speck always has another colour than the speck, so the
                // present colour is never a candidate.
                if (speck.Holds(neighbour) || tried[static_cast<std::size_t>(number)]) {
                    continue;
                }
                tried[static_cast<std::size_t>(number)] = true;
                double cost = TidySwitchCost * switchesAround(speck, number);
                bool withinBudget = true;
                for (int c = 0; c < speck.size; ++c) {
                    const double rise = riseOf(speck.cells[static_cast<std::size_t>(c)], number);
                    // The budget applies to each cell, not to the sum: with a budget of 3, rises
                    // of 2 and 2.5 pass, but 1 and 3.5 do not.
                    withinBudget = withinBudget && rise <= budget_;
                    cost += rise;
                }
                // Equal costs go to the lower number, so the choice does not hang on the order in
                // which neighbours are visited.
                if (withinBudget &&
                    (cost < bestCost || (cost == bestCost && number < bestNumber))) {
                    bestCost = cost;
                    bestNumber = number;
                }
            }
        }
        // Numbers start at 1, so 0 means that no bordering colour met the budget and the speck
        // stays.
        if (bestNumber == 0) {
            return false;
        }
        for (int c = 0; c < speck.size; ++c) {
            numbers_[static_cast<std::size_t>(speck.cells[static_cast<std::size_t>(c)])] =
                bestNumber;
        }
        return true;
    }

    CellNumbers numbers_;
    const CellNumbers original_;
    const SourceLab& source_;
    const PaletteLab& colors_;
    const double budget_;
    // CIEDE2000 of cell and colour, worked out when first asked for.
    std::array<double, static_cast<std::size_t>(GridCells* Colors)> difference_{};
};

} // namespace

SourceLab SourceLabOf(const palette::SourcePixels& source) {
    SourceLab lab{};
    for (std::size_t cell = 0; cell < lab.size(); ++cell) {
        lab[cell] = palette::ToLab(source[cell]);
    }
    return lab;
}

PaletteLab PaletteLabOf(const std::array<RGBValue, palette::ColorsPerPalette>& colors) {
    PaletteLab lab{};
    for (std::size_t k = 0; k < lab.size(); ++k) {
        lab[k] = palette::ToLab(colors[k]);
    }
    return lab;
}

TidyOutcome TidyCells(const CellNumbers& numbers, const SourceLab& source, const PaletteLab& colors,
                      double budget) {
    return Tidier(numbers, source, colors, budget).Run();
}

ChartFigures FiguresOf(const CellNumbers& numbers, const SourceLab& source,
                       const PaletteLab& colors) {
    ChartFigures figures;
    double total = 0;
    for (int cell = 0; cell < GridCells; ++cell) {
        const int number = numbers[static_cast<std::size_t>(cell)];
        const Neighbours around = neighboursOf(cell);
        // Only single cells count as isolated here; a speck of two does not.
        bool alone = true;
        for (int k = 0; k < around.count; ++k) {
            alone = alone &&
                    numbers[static_cast<std::size_t>(around.cells[static_cast<std::size_t>(k)])] !=
                        number;
        }
        figures.isolatedCells += alone;
        // The first cell has no predecessor. The first cell of each later row is compared with the
        // end of the row above.
        if (cell > 0) {
            figures.switches += numbers[static_cast<std::size_t>(cell - 1)] != number;
        }
        total += palette::Ciede2000(source[static_cast<std::size_t>(cell)],
                                    colors[static_cast<std::size_t>(number - 1)]);
    }
    figures.meanDeltaE = total / GridCells;
    return figures;
}

TidiedMapping TidyMapping(const palette::PaletteTable& palettes,
                          const palette::SourcePixels& source,
                          const palette::ColorChoiceTable& choices, double budget) {
    // Worked out once, as the source is the same for all palettes.
    const SourceLab sourceLab = SourceLabOf(source);
    TidiedMapping tidied;
    // The full copy is made before the tasks start, so each one only overwrites the entries of its
    // own palette.
    tidied.choices = choices;
    palette::ForEachPalette([&](int p) {
        CellNumbers numbers{};
        std::array<RGBValue, palette::ColorsPerPalette> colors{};
        for (int cell = 0; cell < GridCells; ++cell) {
            // Columns and rows count from 1 here: with 32 columns, cell 33 is column 2, row 2.
            numbers[static_cast<std::size_t>(cell)] = choices(p, cell % Side + 1, cell / Side + 1);
        }
        for (int number = 1; number <= Colors; ++number) {
            colors[static_cast<std::size_t>(number - 1)] = palettes(p, number);
        }
        const TidyOutcome outcome = TidyCells(numbers, sourceLab, PaletteLabOf(colors), budget);
        for (int cell = 0; cell < GridCells; ++cell) {
            tidied.choices(p, cell % Side + 1, cell / Side + 1) =
                static_cast<std::int16_t>(outcome.numbers[static_cast<std::size_t>(cell)]);
        }
        tidied.tidiedCells[static_cast<std::size_t>(p - 1)] = outcome.tidiedCells;
    });
    return tidied;
}

ChartDocument WithNumbers(const ChartDocument& document, const CellNumbers& numbers) {
    ChartDocument tidied = MakeChartDocument(numbers, document.colors, document.caption);
    // Carried over rather than chosen again, so each colour keeps its symbol although the cell
    // counts may have changed.
    tidied.symbols = document.symbols;
    return tidied;
}

} // namespace tessarine::chart
