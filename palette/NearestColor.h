#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "palette/ColorDifference.h"
#include "palette/Mappings.h"
#include "palette/NearestSearch.h"
#include "palette/PaletteTable.h"

namespace tessarine::palette {

// The palettes and differences that the mappings search by FindNearest (NearestSearch.h): a
// metric's points one pixel at a time (Nearest, NearestTwo), and rows of RGB values
// (RgbNumbersDistance). The plain searches that the tests hold these against are in
// NearestColorReference.h.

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

// The lowest-numbered colour at the least difference, by FindNearest over one point.
Candidate Nearest(const PalettePoints& colours, const Point& pixel);
// That, and the lowest-numbered colour at the least difference among the other fourteen.
NearestPair NearestTwo(const PalettePoints& colours, const Point& pixel);

// The differences a point search runs on (see NearestSearch.h for what each part means).

// The straight-line distance between points, for the Rgb metric's moved colours and OKLab:
// keys are the squared distances.
class StraightLineDistance {
public:
    explicit StraightLineDistance(const PalettePoints& colours) : colours_(colours) {}

    using Pixel = Point;
    using Key = double;
    static constexpr int Lanes = PalettePoints::Lanes;
    static constexpr bool KeysAreBounds = false;
    static constexpr bool KeysCarryNumber = false;
    static constexpr bool HasWideKeys = false;
    static constexpr bool DifferenceIsSquare = false;

    template <int Count> struct Prepared {
        double x[Count];
        double y[Count];
        double z[Count];
    };
    template <int Count> void Prepare(const Point (&pixels)[Count], Prepared<Count>& p) const {
        for (int c = 0; c < Count; ++c) {
            p.x[c] = pixels[c].x;
            p.y[c] = pixels[c].y;
            p.z[c] = pixels[c].z;
        }
    }
    template <int Count> Key KeyOf(const Prepared<Count>& p, int k, int c) const {
        const auto lane = static_cast<std::size_t>(k);
        const double dx = p.x[c] - colours_.x[lane];
        const double dy = p.y[c] - colours_.y[lane];
        const double dz = p.z[c] - colours_.z[lane];
        return dx * dx + dy * dy + dz * dz;
    }
    template <int Count> static double SquareOf(const Prepared<Count>&, int, Key key) {
        return key;
    }

private:
    const PalettePoints& colours_;
};

// CIEDE2000 on CIELAB points: keys are the squares of a lower bound that costs a fraction of
// the difference itself, and only the colours the bounds cannot rule out are measured.
class Ciede2000Distance {
public:
    explicit Ciede2000Distance(const PalettePoints& colours) : colours_(colours) {}

    using Pixel = Point;
    using Key = double;
    static constexpr int Lanes = PalettePoints::Lanes;
    static constexpr bool KeysAreBounds = true;
    static constexpr bool KeysCarryNumber = false;
    static constexpr bool HasWideKeys = false;

    template <int Count> struct Prepared {
        Lab lab[Count];
        double chroma[Count];
    };
    template <int Count> void Prepare(const Point (&pixels)[Count], Prepared<Count>& p) const {
        for (int c = 0; c < Count; ++c) {
            p.lab[c] = Lab{pixels[c].x, pixels[c].y, pixels[c].z};
            p.chroma[c] = std::sqrt(p.lab[c].a * p.lab[c].a + p.lab[c].b * p.lab[c].b);
        }
    }
    template <int Count> Key KeyOf(const Prepared<Count>& p, int k, int c) const {
        const auto lane = static_cast<std::size_t>(k);
        return Ciede2000LowerBoundSquared(p.lab[c], p.chroma[c],
                                          Lab{colours_.x[lane], colours_.y[lane], colours_.z[lane]},
                                          colours_.chroma[lane]);
    }
    template <int Count> double Measure(const Prepared<Count>& p, int c, int k) const {
        const Point& colour = colours_.point[static_cast<std::size_t>(k)];
        return Ciede2000(p.lab[c], Lab{colour.x, colour.y, colour.z});
    }

private:
    const PalettePoints& colours_;
};

// The difference of the main window's two buttons and of the Rgb metric's plain mappings,
// over pixels given as RGB values: the exact whole-number sum of the squared differences of
// the channels as RGBDiff takes them apart (red and green the low bytes, blue everything
// above them), whose root is RGBDiff. The search gives the sum itself; its root is taken
// where a mapping needs it, between calls to surfaces and generators that leave the
// arithmetic units idle. Any value is allowed, for a pixel and for a palette
// colour. Keys for the colours of the cube and the -1 of a failed read are exact in single
// precision, which a row of pixels runs on in vector lanes; any other value is searched
// again by the 64-bit keys of RgbWideDistance.

// The channels of a value as the search takes them apart.
struct RgbChannels {
    std::int64_t red;
    std::int64_t green;
    std::int64_t blue;
};
[[nodiscard]] constexpr RgbChannels SplitRgb(RGBValue value) {
    constexpr RGBValue LowByte = 0xFF;
    return RgbChannels{value & LowByte, (value >> 8) & LowByte, value >> 16};
}

// The wide keys: for colour k (0-based) the key sum * 16 + k, where sum is the exact sum of squared
// differences. Keys order colours by sum first and by number second, and every key is
// distinct. Blue may lie anywhere in -32768..32767, so the sums need 64 bits (below 2^33,
// the keys below 2^37).
class RgbWideDistance {
public:
    using Pixel = RGBValue;
    using Key = std::int64_t;
    static constexpr int Lanes = 16;
    static constexpr bool KeysAreBounds = false;
    static constexpr bool KeysCarryNumber = true;
    static constexpr bool HasWideKeys = false;
    static constexpr bool DifferenceIsSquare = true;
    static constexpr int IndexBits = 4;

    template <int Count> struct Prepared { RgbChannels channels[Count]; };
    template <int Count> static void Prepare(const RGBValue (&pixels)[Count], Prepared<Count>& p) {
        for (int c = 0; c < Count; ++c) {
            p.channels[c] = SplitRgb(pixels[c]);
        }
    }
    template <int Count> Key KeyOf(const Prepared<Count>& p, int k, int c) const {
        const RgbChannels& colour = channels_[static_cast<std::size_t>(k)];
        const std::int64_t dr = colour.red - p.channels[c].red;
        const std::int64_t dg = colour.green - p.channels[c].green;
        const std::int64_t db = colour.blue - p.channels[c].blue;
        return ((dr * dr + dg * dg + db * db) << IndexBits) + k;
    }
    template <int Count> static double SquareOf(const Prepared<Count>&, int, Key key) {
        return static_cast<double>(key >> IndexBits);
    }
    template <int Count> static int NumberOf(const Prepared<Count>&, int, Key key) {
        return static_cast<int>(key & (Lanes - 1));
    }

private:
    friend class RgbNumbersDistance;
    std::array<RgbChannels, ColorsPerPalette> channels_{};
};

// One palette made ready for rows of pixels. Expanding the sum of squares,
//     16 * sum + k = 16 * |colour|^2 + k - 32 * (colour . pixel) + 16 * |pixel|^2,
// and the last term is the same for every colour, so the key
//     base(k) - 32 * (colour . pixel),   base(k) = 16 * |colour|^2 + k,
// names the same colour as the full one; adding 16 * |pixel|^2 back gives the full key. For
// a palette of the cube and a pixel of the cube or -1, every term is a whole number: base
// below 3.2e6, each product of the dot product at most 32 * 255 * 255 in size, the partial
// sums between -6.3e6 and 3.2e6 and the key below 2^22, all within 2^24 and exact in single
// precision whatever the order of the additions, so eight lanes give the same keys as four.
// The key's low four bits are k, so no two colours tie.
class RgbNumbersDistance {
public:
    RgbNumbersDistance(const PaletteTable& palettes, int palette);

    // Colour k (0-based), as the table holds it.
    [[nodiscard]] RGBValue Colour(int k) const { return colour_[static_cast<std::size_t>(k)]; }

    // FindNearest over a row, compiled for the baseline processor and for one with AVX2.
    using Row = RGBValue[PictureSide];
    void FindNearest(const Row& pixels, Found<PictureSide>& found) const;
    void FindNearestTwo(const Row& pixels, Found<PictureSide>& found) const;

    using Pixel = RGBValue;
    using Key = float;
    static constexpr int Lanes = RgbWideDistance::Lanes;
    static constexpr bool KeysAreBounds = false;
    static constexpr bool KeysCarryNumber = true;
    static constexpr bool HasWideKeys = true;
    static constexpr bool DifferenceIsSquare = true;

    template <int Count> struct Prepared {
        alignas(32) float red[Count];
        alignas(32) float green[Count];
        alignas(32) float blue[Count];
        bool covered;
    };
    template <int Count> void Prepare(const RGBValue (&pixels)[Count], Prepared<Count>& p) const {
        RGBValue outside = 0;
        for (int c = 0; c < Count; ++c) {
            // Bit masks instead of branches, so that the loop vectorises: every pixel outside
            // the cube becomes 0, which keeps its (discarded) keys small and whole.
            const RGBValue value = pixels[c];
            const RGBValue inCube = -static_cast<RGBValue>(isCompact(value));
            const RGBValue kept = value & inCube;
            outside |= ~inCube;
            const auto red = static_cast<float>(kept & 0xFF);
            const auto green = static_cast<float>((kept >> 8) & 0xFF);
            const auto blue = static_cast<float>(kept >> 16);
            p.red[c] = red;
            p.green[c] = green;
            p.blue[c] = blue;
        }
        p.covered = compact_ && outside == 0;
    }
    template <int Count> Key KeyOf(const Prepared<Count>& p, int k, int c) const {
        return expanded_.base[k] + expanded_.red[k] * p.red[c] + expanded_.green[k] * p.green[c] +
               expanded_.blue[k] * p.blue[c];
    }
    template <int Count> static double SquareOf(const Prepared<Count>& p, int c, Key key) {
        return static_cast<double>(fullKey(p, c, key) >> RgbWideDistance::IndexBits);
    }
    template <int Count> static int NumberOf(const Prepared<Count>& p, int c, Key key) {
        return fullKey(p, c, key) & (Lanes - 1);
    }
    [[nodiscard]] bool Covers(RGBValue pixel) const { return compact_ && isCompact(pixel); }
    [[nodiscard]] const RgbWideDistance& Wide() const { return wide_; }

private:
    static constexpr float IndexScale = 16.0f;
    static constexpr RGBValue LargestColor = 16777215;

    // A colour of the cube or a failed read: every channel difference against a colour of
    // the cube lies in -256..255 and the sum of squares below 2^18.
    static constexpr bool isCompact(RGBValue value) {
        return (value >= -1) & (value <= LargestColor);
    }
    template <int Count> static std::int32_t fullKey(const Prepared<Count>& p, int c, Key key) {
        const float pixelTerm =
            (p.red[c] * p.red[c] + p.green[c] * p.green[c] + p.blue[c] * p.blue[c]) * IndexScale;
        return static_cast<std::int32_t>(key + pixelTerm);
    }

    // Colour k's squared length * 16 + k, and its channels times -32.
    struct Expanded {
        float base[ColorsPerPalette];
        float red[ColorsPerPalette];
        float green[ColorsPerPalette];
        float blue[ColorsPerPalette];
    };

    std::array<RGBValue, ColorsPerPalette> colour_{};
    RgbWideDistance wide_;
    Expanded expanded_{};
    // Every colour lies in the cube, so that the single-precision keys hold for it.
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
