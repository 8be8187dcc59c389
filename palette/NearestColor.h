#pragma once

#include <array>

#include "palette/ColorDifference.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"

namespace tessarine::palette {

// A colour as three coordinates of a metric's space: sRGB channels 0..255 for Rgb, CIELAB
// for Ciede2000, OKLab for Oklab. The mappings move such points (error diffusion, ordered
// dithering) and look for the nearest palette colour to them.
struct Point {
    double x = 0;
    double y = 0;
    double z = 0;

    Point& operator+=(const Point& other) {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
    friend Point operator+(Point first, const Point& second) { return first += second; }
    friend Point operator-(const Point& first, const Point& second) {
        return {first.x - second.x, first.y - second.y, first.z - second.z};
    }
    friend Point operator*(const Point& point, double factor) {
        return {point.x * factor, point.y * factor, point.z * factor};
    }
};

Point ToPoint(RGBValue colour, Metric metric);
std::array<Point, PictureSide * PictureSide> ToPoints(const SourcePixels& source, Metric metric);

// One palette's fifteen colours in a metric's space.
struct PalettePoints {
    Metric metric = Metric::Rgb;
    std::array<Point, ColorsPerPalette> point{};
    // The same coordinates one array each, with sqrt(y^2 + z^2) (the chroma for CIELAB),
    // padded to sixteen lanes so that a loop over them vectorises whole.
    static constexpr int Lanes = 16;
    std::array<double, Lanes> x{};
    std::array<double, Lanes> y{};
    std::array<double, Lanes> z{};
    std::array<double, Lanes> chroma{};
};
PalettePoints LoadPalettePoints(const PaletteTable& palettes, int palette, Metric metric);

// A colour number (0-based) and its difference from the pixel, in the metric's own unit.
struct Candidate {
    int index = 0;
    double distance = 0;
};
struct NearestPair {
    Candidate best;
    Candidate second;
};

// The lowest-numbered colour at the least difference.
Candidate Nearest(const PalettePoints& colours, const Point& pixel);
// That, and the lowest-numbered colour at the least difference among the other fourteen.
NearestPair NearestTwo(const PalettePoints& colours, const Point& pixel);

// The box a metric's colours lie in, for keeping a diffused colour within reach.
struct SpaceRange {
    Point low;
    Point high;
    [[nodiscard]] Point Clamp(const Point& point) const;
};
SpaceRange RangeOf(Metric metric);

// The spread of the palette's lightnesses (the channel mean for Rgb, L otherwise) divided by
// the number of gaps between its distinct lightnesses; 0 for a palette of one lightness.
double LightnessStep(const PalettePoints& colours, Metric metric);
// Moves a point along the lightness axis by the given amount.
Point MoveLightness(const Point& point, Metric metric, double amount);

} // namespace tessarine::palette
