#include "palette/NearestColor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tessarine::palette {

namespace {

constexpr double Unlimited = std::numeric_limits<double>::infinity();
// A colour is passed over only when its lower bound exceeds the best difference by more
// than the rounding of the two computations could account for.
constexpr double BoundMargin = 1e-12;

Lab asLab(const Point& point) {
    return Lab{point.x, point.y, point.z};
}

double squaredDistance(const Point& first, const Point& second) {
    const double dx = first.x - second.x;
    const double dy = first.y - second.y;
    const double dz = first.z - second.z;
    return dx * dx + dy * dy + dz * dz;
}

// Keeps the two lowest (difference, number) pairs of those offered, compared first by
// difference and then by number: the order in which they are offered does not matter.
struct TopTwo {
    Candidate best{0, Unlimited};
    Candidate second{0, Unlimited};
    bool hasBest = false;
    bool hasSecond = false;

    static bool before(const Candidate& first, const Candidate& second) {
        return first.distance < second.distance ||
               (first.distance == second.distance && first.index < second.index);
    }
    void offer(const Candidate& candidate) {
        if (!hasBest || before(candidate, best)) {
            second = best;
            hasSecond = hasBest;
            best = candidate;
            hasBest = true;
        } else if (!hasSecond || before(candidate, second)) {
            second = candidate;
            hasSecond = true;
        }
    }
};

// CIEDE2000 searches. The lower bounds of all fifteen colours come first, in one loop; then
// colours are measured in full in the order of their bounds, until the least bound left
// exceeds the difference it would have to beat. So the result is that of measuring all
// fifteen, and usually after two or three of them.
template <int Keep> TopTwo searchCiede2000(const PalettePoints& colours, const Point& pixel) {
    constexpr int Lanes = PalettePoints::Lanes;
    const Lab lab = asLab(pixel);
    const double chroma = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    // Local copies, which the compiler knows alias nothing, so that the loop vectorises.
    const double lightness = lab.L;
    const double a = lab.a;
    const double b = lab.b;
    alignas(64) double x[Lanes];
    alignas(64) double y[Lanes];
    alignas(64) double z[Lanes];
    alignas(64) double chromas[Lanes];
    std::copy(colours.x.begin(), colours.x.end(), x);
    std::copy(colours.y.begin(), colours.y.end(), y);
    std::copy(colours.z.begin(), colours.z.end(), z);
    std::copy(colours.chroma.begin(), colours.chroma.end(), chromas);
    alignas(64) double bound[Lanes];
    for (int k = 0; k < Lanes; ++k) {
        bound[k] = Ciede2000LowerBoundSquared(Lab{lightness, a, b}, chroma, Lab{x[k], y[k], z[k]},
                                              chromas[k]);
    }
    bound[Lanes - 1] = Unlimited;
    TopTwo top;
    for (int measured = 0; measured < ColorsPerPalette; ++measured) {
        int next = 0;
        for (int k = 1; k < ColorsPerPalette; ++k) {
            next = bound[k] < bound[next] ? k : next;
        }
        const double limit = Keep == 1 ? top.best.distance : top.second.distance;
        if (bound[next] > limit * limit * (1.0 + BoundMargin)) {
            break;
        }
        bound[next] = Unlimited;
        top.offer({next, Ciede2000(lab, asLab(colours.point[static_cast<std::size_t>(next)]))});
    }
    return top;
}

TopTwo searchEuclidean(const PalettePoints& colours, const Point& pixel) {
    TopTwo top;
    for (int k = 0; k < ColorsPerPalette; ++k) {
        top.offer({k, squaredDistance(pixel, colours.point[static_cast<std::size_t>(k)])});
    }
    top.best.distance = std::sqrt(top.best.distance);
    top.second.distance = std::sqrt(top.second.distance);
    return top;
}

} // namespace

Point ToPoint(RGBValue colour, Metric metric) {
    switch (metric) {
    case Metric::Ciede2000: {
        const Lab lab = ToLab(colour);
        return {lab.L, lab.a, lab.b};
    }
    case Metric::Oklab: {
        const OkLab lab = ToOkLab(colour);
        return {lab.L, lab.a, lab.b};
    }
    case Metric::Rgb:
        break;
    }
    constexpr RGBValue LowByte = 0xFF;
    constexpr RGBValue TopChannel = 255;
    return {static_cast<double>(colour & LowByte), static_cast<double>((colour >> 8) & LowByte),
            static_cast<double>(std::clamp(colour >> 16, 0, TopChannel))};
}

std::array<Point, PictureSide * PictureSide> ToPoints(const SourcePixels& source, Metric metric) {
    std::array<Point, PictureSide * PictureSide> points{};
    for (std::size_t i = 0; i < source.size(); ++i) {
        points[i] = ToPoint(source[i], metric);
    }
    return points;
}

PalettePoints LoadPalettePoints(const PaletteTable& palettes, int palette, Metric metric) {
    PalettePoints colours;
    colours.metric = metric;
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const auto lane = static_cast<std::size_t>(k);
        const Point point = ToPoint(palettes(palette, k + 1), metric);
        colours.point[lane] = point;
        colours.x[lane] = point.x;
        colours.y[lane] = point.y;
        colours.z[lane] = point.z;
        colours.chroma[lane] = std::sqrt(point.y * point.y + point.z * point.z);
    }
    return colours;
}

Candidate Nearest(const PalettePoints& colours, const Point& pixel) {
    if (colours.metric == Metric::Ciede2000) {
        return searchCiede2000<1>(colours, pixel).best;
    }
    return searchEuclidean(colours, pixel).best;
}

NearestPair NearestTwo(const PalettePoints& colours, const Point& pixel) {
    const TopTwo top = colours.metric == Metric::Ciede2000 ? searchCiede2000<2>(colours, pixel)
                                                           : searchEuclidean(colours, pixel);
    return {top.best, top.second};
}

Point SpaceRange::Clamp(const Point& point) const {
    return {std::clamp(point.x, low.x, high.x), std::clamp(point.y, low.y, high.y),
            std::clamp(point.z, low.z, high.z)};
}

SpaceRange RangeOf(Metric metric) {
    switch (metric) {
    case Metric::Ciede2000:
        return {{0, -128, -128}, {100, 128, 128}};
    case Metric::Oklab:
        return {{0, -0.5, -0.5}, {1, 0.5, 0.5}};
    case Metric::Rgb:
        break;
    }
    return {{0, 0, 0}, {255, 255, 255}};
}

double LightnessStep(const PalettePoints& colours, Metric metric) {
    std::vector<double> lightness;
    for (const Point& point : colours.point) {
        lightness.push_back(metric == Metric::Rgb ? (point.x + point.y + point.z) / 3.0 : point.x);
    }
    std::ranges::sort(lightness);
    const auto distinct = std::unique(lightness.begin(), lightness.end());
    const auto gaps = std::distance(lightness.begin(), distinct) - 1;
    if (gaps < 1) {
        return 0;
    }
    return (lightness[static_cast<std::size_t>(gaps)] - lightness.front()) /
           static_cast<double>(gaps);
}

Point MoveLightness(const Point& point, Metric metric, double amount) {
    if (metric == Metric::Rgb) {
        return {point.x + amount, point.y + amount, point.z + amount};
    }
    return {point.x + amount, point.y, point.z};
}

} // namespace tessarine::palette
