/*
 * Gives each colour of a chart its own symbol by weighing the busyness of shapes against their
 * likeness on close colours. ChooseSymbols first places the colours that appear one by one, then
 * improves the result by exchanges, and last hands leftover shapes to colours without cells.
 * Chooser holds the cost model for both stages: CostOf prices one colour against a partly filled
 * assignment, Total prices a whole one. SymbolAssignmentCost exposes that same total, so outside
 * comparisons agree with the search.
 */
#include "chart/SymbolChoice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tessarine::chart {

namespace {

constexpr int Colors = palette::ColorsPerPalette;
// Passes of the improvement by exchanges; a chart settles in two or three.
constexpr int LargestImprovementPasses = 20;
// A cost must fall by more than this to count as better, so that rounding cannot make
// two exchanges undo each other for ever.
constexpr double Improvement = 1e-12;

using Counts = std::array<int, Colors>;
using ColorLabs = std::array<palette::Lab, Colors>;
using Closeness = std::array<std::array<double, Colors>, Colors>;

// Rises linearly with the shape's number: shape 0 costs 0, shape 8 of 0..16 costs 3 * 8 / 16 =
// 1.5, and shape 16 costs 3.
double busyness(int symbol) {
    return symbol == BlankSymbol
               ? 0.0
               : SymbolPlainnessWeight * static_cast<double>(symbol) / (SymbolCount - 1);
}

double likeness(const SymbolDifferences& differences, int first, int second) {
    // A blank cell resembles no shape, and its value -1 must not reach the table as an index.
    if (first == BlankSymbol || second == BlankSymbol) {
        return 0.0;
    }
    return 1.0 - differences[static_cast<std::size_t>(first)][static_cast<std::size_t>(second)];
}

Closeness closenessOf(const Counts& counts, const ColorLabs& colors) {
    Closeness closeness{};
    for (std::size_t i = 0; i < Colors; ++i) {
        for (std::size_t j = 0; j < Colors; ++j) {
            // Pairs with an absent colour stay at 0, so such colours never influence the shapes of
            // those that appear.
            if (i != j && counts[i] > 0 && counts[j] > 0) {
                closeness[i][j] =
                    SymbolLikenessWeight *
                    std::exp(-palette::Ciede2000(colors[i], colors[j]) / SymbolCloseColours);
            }
        }
    }
    return closeness;
}

// Keeps references to the counts and differences, so both must outlive it; the closeness table is
// worked out once and kept.
class Chooser {
public:
    // The floor of 1 for the largest count avoids dividing by zero when no colour has cells.
    Chooser(const Counts& counts, const ColorLabs& colors, const SymbolDifferences& differences)
        : counts_(counts), differences_(differences), closeness_(closenessOf(counts, colors)),
          largestCount_(std::max(1, *std::max_element(counts.begin(), counts.end()))) {}

    // The cost of colour index i in symbol s beside the others as they are in `symbols`.
    [[nodiscard]] double CostOf(const std::array<int, Colors>& symbols, std::size_t i,
                                int symbol) const {
        double cost = busyness(symbol) * counts_[i] / largestCount_;
        for (std::size_t j = 0; j < Colors; ++j) {
            // Colours not placed yet are passed over, which lets the first stage price a shape
            // while the assignment is incomplete.
            if (j != i && symbols[j] != Unassigned) {
                cost += closeness_[i][j] * likeness(differences_, symbol, symbols[j]);
            }
        }
        return cost;
    }

    [[nodiscard]] double Total(const std::array<int, Colors>& symbols) const {
        double total = 0;
        for (std::size_t i = 0; i < Colors; ++i) {
            if (counts_[i] == 0) {
                continue;
            }
            total += busyness(symbols[i]) * counts_[i] / largestCount_;
            // Starting at i + 1 counts each pair once. Colours without cells are skipped, so they
            // may still be Unassigned here.
            for (std::size_t j = i + 1; j < Colors; ++j) {
                if (counts_[j] == 0) {
                    continue;
                }
                total += closeness_[i][j] * likeness(differences_, symbols[i], symbols[j]);
            }
        }
        return total;
    }

    // Differs from BlankSymbol and is negative, so it never equals a shape number.
    static constexpr int Unassigned = -2;

private:
    const Counts& counts_;
    const SymbolDifferences& differences_;
    Closeness closeness_;
    double largestCount_;
};

} // namespace

double SymbolAssignmentCost(const SymbolAssignment& assignment, const Counts& counts,
                            const ColorLabs& colors, const SymbolDifferences& differences) {
    return Chooser(counts, colors, differences).Total(assignment.symbols);
}

SymbolAssignment ChooseSymbols(const Counts& counts, const ColorLabs& colors,
                               const SymbolDifferences& differences, CommonestColour commonest) {
    const Chooser chooser(counts, colors, differences);
    std::array<int, Colors> symbols{};
    symbols.fill(Chooser::Unassigned);
    std::array<bool, SymbolCount> taken{};

    // The colours that appear, commonest first, lowest number first among equals.
    std::array<std::size_t, Colors> order{};
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stability keeps equal counts in index order: counts 5, 9, 5 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
    std::size_t first = 0;
    // In a chart without cells no colour is left blank.
    if (commonest == CommonestColour::Blank && counts[order[0]] > 0) {
        symbols[order[0]] = BlankSymbol;
        first = 1;
    }

    // Each colour in turn takes the shape that costs least beside those already chosen.
    for (std::size_t k = first; k < order.size() && counts[order[k]] > 0; ++k) {
        const std::size_t i = order[k];
        int best = 0;
        double bestCost = std::numeric_limits<double>::infinity();
        for (int symbol = 0; symbol < SymbolCount; ++symbol) {
            if (taken[static_cast<std::size_t>(symbol)]) {
                continue;
            }
            const double cost = chooser.CostOf(symbols, i, symbol);
            // Equal costs keep the earlier, plainer shape.
            if (cost < bestCost) {
                best = symbol;
                bestCost = cost;
            }
        }
        symbols[i] = best;
        taken[static_cast<std::size_t>(best)] = true;
    }

    // Then colours exchange shapes, or move to a free one, while that lowers the cost.
    for (int pass = 0; pass < LargestImprovementPasses; ++pass) {
        bool improved = false;
        for (std::size_t i = 0; i < Colors; ++i) {
            // The blank colour stays blank, and colours without cells wait for the last stage.
            if (counts[i] == 0 || symbols[i] == BlankSymbol) {
                continue;
            }
            for (int symbol = 0; symbol < SymbolCount; ++symbol) {
                if (symbol == symbols[i]) {
                    continue;
                }
                std::array<int, Colors> trial = symbols;
                // If another colour holds the shape, it receives colour i's present one before i
                // is overwritten, so no shape is ever used twice. Otherwise this is a plain move
                // to a free shape.
                const auto holder = std::find(trial.begin(), trial.end(), symbol);
                if (holder != trial.end()) {
                    *holder = trial[i];
                }
                trial[i] = symbol;
                // An exchange alters two colours at once, so whole totals are compared. An
                // accepted trial is the basis for the next one.
                if (chooser.Total(trial) < chooser.Total(symbols) - Improvement) {
                    symbols = trial;
                    improved = true;
                }
            }
        }
        // A pass without gain means no single exchange or move helps any more; a combination of
        // several might still cost less.
        if (!improved) {
            break;
        }
    }

    // Colours with no cells take what is left, plainest first.
    taken.fill(false);
    // The exchanges did not update `taken`, so it is rebuilt from the final shapes; blank and
    // unassigned entries are negative and take none.
    for (const int symbol : symbols) {
        if (symbol >= 0) {
            taken[static_cast<std::size_t>(symbol)] = true;
        }
    }
    int next = 0;
    for (std::size_t i = 0; i < Colors; ++i) {
        if (symbols[i] != Chooser::Unassigned) {
            continue;
        }
        // `next` only moves forward: with shapes 0, 1 and 3 in use, the first leftover colour gets
        // 2 and the second gets 4.
        while (taken[static_cast<std::size_t>(next)]) {
            ++next;
        }
        symbols[i] = next;
        taken[static_cast<std::size_t>(next)] = true;
    }
    SymbolAssignment assignment;
    assignment.symbols = symbols;
    return assignment;
}

} // namespace tessarine::chart
