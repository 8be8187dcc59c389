/*
 * Finds the two nearest colours of a palette by measuring its colours one after the other in a
 * single pass. Both public searches give scan a callable from a 0-based colour number to a
 * distance, and scan does the ranking.
 */
#include "palette/NearestColorReference.h"

#include <cmath>
#include <limits>

#include "palette/Color.h"

namespace tessarine::palette {
namespace {

template <typename Measure> NearestPair scan(Measure measure) {
    constexpr double Unlimited = std::numeric_limits<double>::infinity();
    // Infinite starting distances let the first finite ones fill both places. Distances 5, 3, 3
    // end with colour 1 best and colour 2 second, which displaced colour 0.
    NearestPair pair{{0, Unlimited}, {0, Unlimited}};
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const double d = measure(k);
        if (d < pair.best.distance) {
            pair.second = pair.best;
            pair.best = {k, d};
        } else if (d < pair.second.distance) {
            pair.second = {k, d};
        }
    }
    return pair;
}

} // namespace

NearestPair NearestTwoReference(const PaletteTable& palettes, int palette, Metric metric,
                                const Point& pixel) {
    return scan([&](int k) {
        // The table counts colours from 1, scan from 0.
        const Point colour = ToPoint(palettes(palette, k + 1), metric);
        if (metric == Metric::Ciede2000) {
            return Ciede2000(Lab{pixel.x, pixel.y, pixel.z}, Lab{colour.x, colour.y, colour.z});
        }
        const Point d = pixel - colour;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    });
}

NearestPair RgbNearestTwoReference(const PaletteTable& palettes, int palette, RGBValue pixel) {
    return scan([&](int k) { return RGBDiff(pixel, palettes(palette, k + 1)); });
}

} // namespace tessarine::palette
