#pragma once

#include <array>
#include <cstdint>

#include "palette/ColorDifference.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"

namespace tessarine::palette {

// Every nearest-colour search of the mappings: over a metric's points one pixel at a time
// (Nearest, NearestTwo), and over a row of RGB values at once (RgbPalette). The plain
// versions that the tests hold these against are in NearestColorReference.h.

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

// One palette made ready for the search of a whole row of pixels given as RGB values, which
// compares colours by the exact whole-number sum of the squared differences of the channels
// as RGBDiff takes them apart (red and green the low bytes, blue everything above them): the
// "RGB numbers" of the main window's two buttons and of the Rgb metric. Any value is
// allowed, for a pixel and for a palette colour; the vector loops take the colours of the
// cube and the -1 of a failed read, everything else is measured one pixel at a time.
class RgbPalette {
public:
    RgbPalette(const PaletteTable& palettes, int palette);

    // Colour k (0-based), as the table holds it.
    [[nodiscard]] RGBValue Colour(int k) const { return colour_[static_cast<std::size_t>(k)]; }

    // A row of pixels, and for each the nearest colour (0-based number) and the exact sum of
    // its squared differences; the second nearest where asked for. The nearest is the
    // lowest-numbered colour at the least sum, the second the lowest-numbered at the least
    // sum among the other fourteen, as for Nearest and NearestTwo.
    struct Row {
        RGBValue pixel[PictureSide];
        int index[PictureSide];
        double sum[PictureSide];
        int secondIndex[PictureSide];
        double secondSum[PictureSide];
    };
    void FindNearest(Row& row) const;
    void FindNearestTwo(Row& row) const;

    // The channels of a value as the search takes them apart.
    struct Channels {
        std::int64_t red;
        std::int64_t green;
        std::int64_t blue;
    };
    [[nodiscard]] static constexpr Channels Split(RGBValue value) {
        constexpr RGBValue LowByte = 0xFF;
        return Channels{value & LowByte, (value >> 8) & LowByte, value >> 16};
    }

    // Colour k's squared length * 16 + k, and its channels times -32, in single precision:
    // what the vector loops of NearestColorRows.cpp compare.
    struct Expanded {
        float base[ColorsPerPalette];
        float red[ColorsPerPalette];
        float green[ColorsPerPalette];
        float blue[ColorsPerPalette];
    };

private:
    std::array<RGBValue, ColorsPerPalette> colour_{};
    std::array<Channels, ColorsPerPalette> wide_{};
    Expanded expanded_{};
    // Every colour lies in the cube, so that the vector loops may take this palette.
    bool compact_ = true;
};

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
