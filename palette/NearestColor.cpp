/*
 * Converts colours to points in a metric's space, finds the nearest one or two palette colours to
 * a point, and supplies the ranges and lightness moves for diffusion and ordered dithering. A
 * palette is loaded once by LoadPalettePoints and then searched for many pixels. The search
 * follows the metric stored with the palette, so the pixel's point must have been made with that
 * same metric.
 */
#include "palette/NearestColor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tessarine::palette {

namespace {

// One point through FindNearest, by the metric's difference.
template <Wanted wanted> Found<1> searchPoint(const PalettePoints& colours, const Point& pixel) {
    const Point pixels[1] = {pixel};
    Found<1> found;
    // The metric is known only at run time, while FindNearest takes the difference as a type, so
    // the branch picks between two instantiations.
    if (colours.metric == Metric::Ciede2000) {
        FindNearest<wanted>(Ciede2000Distance(colours), pixels, found);
    } else {
        FindNearest<wanted>(StraightLineDistance(colours), pixels, found);
    }
    return found;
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
    // Blue is everything above the low 16 bits and may fall outside a channel, hence the clamp. A
    // value of -1 gives 255, 255 and a blue of -1, which becomes 0.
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
    // Fills fifteen of the sixteen lanes; the last keeps its zeros and is padding, not a black
    // colour.
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const auto lane = static_cast<std::size_t>(k);
        const Point point = ToPoint(palettes(palette, k + 1), metric);
        colours.point[lane] = point;
        colours.x[lane] = point.x;
        colours.y[lane] = point.y;
        colours.z[lane] = point.z;
        // Taken once per palette, so that the CIEDE2000 lower bound needs no root per colour for
        // each pixel.
        colours.chroma[lane] = std::sqrt(point.y * point.y + point.z * point.z);
    }
    return colours;
}

Candidate Nearest(const PalettePoints& colours, const Point& pixel) {
    const Found<1> found = searchPoint<Wanted::Nearest>(colours, pixel);
    return {found.index[0], found.distance[0]};
}

NearestPair NearestTwo(const PalettePoints& colours, const Point& pixel) {
    const Found<1> found = searchPoint<Wanted::NearestTwo>(colours, pixel);
    return {{found.index[0], found.distance[0]}, {found.secondIndex[0], found.secondDistance[0]}};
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
    // std::unique drops only neighbouring equals, so the values must be sorted first. Lightnesses
    // 40, 10, 100, 10 become 10, 40, 100: two gaps and a step of 90 / 2 = 45.
    std::ranges::sort(lightness);
    const auto distinct = std::unique(lightness.begin(), lightness.end());
    const auto gaps = std::distance(lightness.begin(), distinct) - 1;
    // A single distinct lightness leaves no gap, and the division below would be by zero.
    if (gaps < 1) {
        return 0;
    }
    return (lightness[static_cast<std::size_t>(gaps)] - lightness.front()) /
           static_cast<double>(gaps);
}

Point MoveLightness(const Point& point, Metric metric, double amount) {
    // Adding the same amount to all three channels moves their mean by that amount, which matches
    // the lightness LightnessStep uses for RGB.
    if (metric == Metric::Rgb) {
        return {point.x + amount, point.y + amount, point.z + amount};
    }
    return {point.x + amount, point.y, point.z};
}

} // namespace tessarine::palette
