/*
 * Maps a 32 x 32 picture to sixteen palettes at once by a requested method and colour metric, and
 * puts such a request into words for a title. MapPicture picks the path. Closest and speckle in
 * RGB return with their error totals already filled in, while the other mappings work on points in
 * the metric's space, store choices only, and leave the totals to a pass that measures them in
 * RGB. Whatever the palettes share, such as points, draws and distinct colours, is worked out
 * before ForEachPalette, and inside it each palette writes only its own choices. Searches count
 * colours from 0, stored choices from 1.
 */
#include "palette/Mappings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorDifference.h"
#include "palette/DistinctColours.h"
#include "palette/NearestColor.h"
#include "palette/PaletteWorkers.h"
#include "platform/RandomGenerator.h"

namespace tessarine::palette {

namespace {

constexpr int PixelCount = PictureSide * PictureSide;

// A source held in memory, for the two mappings that read a surface.
class PixelArraySurface final : public platform::PixelSurface {
public:
    // Holds a reference and no copy, so the pixel array must outlive the surface.
    explicit PixelArraySurface(const SourcePixels& pixels) : pixels_(pixels) {}
    RGBValue GetPixel(int x, int y) const override {
        // Without this check an x of 32 would silently read the first pixel of the next row.
        if (x < 0 || y < 0 || x >= PictureSide || y >= PictureSide) {
            return FailedPixelRead;
        }
        return pixels_[static_cast<std::size_t>(y * PictureSide + x)];
    }
    // The mappings only read their source, so writes are dropped and the const array stays as it
    // is.
    void SetPixel(int, int, RGBValue) override {}
    void Refresh() override {}

private:
    const SourcePixels& pixels_;
};

// All null, which makes MapSemiRandom skip both its drawing and its refreshes.
constexpr std::array<platform::PixelSurface*, PaletteCount> NoPreviews{};

double clampedStrength(double strength) {
    // Written as a negated test so that NaN, which fails every comparison, also ends up as 0. A
    // strength of -0.2 gives 0 and 1.7 gives 1.
    if (!(strength > 0)) {
        return 0;
    }
    return std::min(strength, 1.0);
}

// The error total of the main window: the root of the summed squared RGB distances, added
// row by row and left to right, as the two commands add them.
void fillErrors(const PaletteTable& palettes, const SourcePixels& source, MappingResult& result) {
    // Needs every choice of every palette to be in place, since the totals are worked out from the
    // stored choices.
    for (int p = 1; p <= PaletteCount; ++p) {
        result.PaletteError(p) = ErrorTotal(palettes, source, result.ColorChoice, p);
    }
}

// Turns a 0-based pixel number and colour index into the 1-based terms of the table: pixel 37 with
// index 0 becomes column 6, row 2, colour number 1.
void choose(MappingResult& result, int palette, int pixel, int index) {
    result.ColorChoice(palette, pixel % PictureSide + 1, pixel / PictureSide + 1) =
        static_cast<std::int16_t>(index + 1);
}

// The nearest colour of each distinct colour of the source, searched once for all the pixels
// that have it.
MappingResult mapClosest(const PaletteTable& palettes, const SourcePixels& source, Metric metric) {
    MappingResult result;
    const DistinctColours distinct = DistinctColoursOf(source);
    std::vector<Point> points;
    points.reserve(distinct.colours.size());
    for (const RGBValue colour : distinct.colours) {
        points.push_back(ToPoint(colour, metric));
    }
    // The points are only read from here on, so the palettes can share them.
    ForEachPalette([&](int p) {
        const PalettePoints colours = LoadPalettePoints(palettes, p, metric);
        // Runs parallel to the distinct colours, so a pixel's entry in ofPixel leads straight to
        // its answer. The search runs at most 1024 times per palette, and far less often for a
        // picture of few colours.
        std::vector<int> nearest(points.size());
        for (std::size_t d = 0; d < points.size(); ++d) {
            nearest[d] = Nearest(colours, points[d]).index;
        }
        for (int i = 0; i < PixelCount; ++i) {
            choose(result, p, i, nearest[distinct.ofPixel[static_cast<std::size_t>(i)]]);
        }
    });
    return result;
}

// What MapClosest gives, bit for bit, searched once for each distinct colour of the source:
// its rows of distinct colours go through the same search, each choice and squared distance
// goes to every pixel of its colour, and each palette's squares are added in the order of the
// pixels, as MapClosest adds them. The sixteen palettes' sums run side by side, one lane each,
// so that the additions of one palette do not wait for each other.
MappingResult mapClosestByRgbNumbers(const PaletteTable& palettes, const SourcePixels& source) {
    const DistinctColours distinct = DistinctColoursOf(source);
    const std::size_t count = distinct.colours.size();
    // Rounded up to whole rows, because FindNearest takes 32 colours at a time: 33 colours need
    // (33 + 31) / 32 = 2 rows, leaving 31 places to fill.
    const std::size_t rows = (count + PictureSide - 1) / PictureSide;
    std::vector<RgbNumbersDistance::Row> rowsOfColours(rows);
    for (std::size_t d = 0; d < rows * PictureSide; ++d) {
        // The last row is filled up with the first colour, whose results go unread.
        rowsOfColours[d / PictureSide][d % PictureSide] = distinct.colours[d < count ? d : 0];
    }
    // Colour d's choice and squared distance in palette p at d * PaletteCount + p - 1.
    constexpr auto Palettes = static_cast<std::size_t>(PaletteCount);
    // The sixteen palettes of one colour lie next to each other, so the loop over the pixels reads
    // one unbroken run per pixel.
    std::vector<std::int16_t> choice(rows * PictureSide * Palettes);
    std::vector<double> square(rows * PictureSide * Palettes);
    Found<PictureSide> found;
    for (std::size_t p = 0; p < Palettes; ++p) {
        const RgbNumbersDistance colours(palettes, static_cast<int>(p) + 1);
        for (std::size_t r = 0; r < rows; ++r) {
            colours.FindNearest(rowsOfColours[r], found);
            for (std::size_t c = 0; c < PictureSide; ++c) {
                // The square of the root of the exact sum, as MapClosest rounds it.
                const double root = std::sqrt(found.distance[c]);
                // Here p counts from 0. Colour 33 in the first palette sits in row 1, place 1, at
                // (32 + 1) * 16 + 0 = 528, which is the 33 * 16 the pixel loop looks up.
                const std::size_t at = (r * PictureSide + c) * Palettes + p;
                choice[at] = static_cast<std::int16_t>(found.index[c] + 1);
                square[at] = root * root;
            }
        }
    }
    MappingResult result;
    std::array<double, PaletteCount> errorSum{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(PixelCount); ++i) {
        // Numbers in ofPixel stay below count, so the filled-up places are never reached.
        const std::size_t at = distinct.ofPixel[i] * Palettes;
        for (std::size_t p = 0; p < Palettes; ++p) {
            // Pixels must stay the outer loop: adding the squares colour by colour would round
            // differently and break the match with MapClosest.
            errorSum[p] += square[at + p];
        }
        const int column = static_cast<int>(i) % PictureSide + 1;
        const int row = static_cast<int>(i) / PictureSide + 1;
        for (std::size_t p = 0; p < Palettes; ++p) {
            result.ColorChoice(static_cast<int>(p) + 1, column, row) = choice[at + p];
        }
    }
    for (std::size_t p = 0; p < Palettes; ++p) {
        result.PaletteError(static_cast<int>(p) + 1) = std::sqrt(errorSum[p]);
    }
    return result;
}

MappingResult mapSpeckle(const PaletteTable& palettes, const SourcePixels& source, Metric metric,
                         std::uint64_t seed, std::uint64_t skip) {
    MappingResult result;
    // The draws in the order of the "Semi-Random (Speckly)" command (palette, row, column),
    // taken before the palettes are spread over threads.
    platform::RandomGenerator random(seed);
    // Seed and skip are applied just as in the RGB path of MapPicture, so a request starts from
    // the same place in the sequence under each metric.
    random.Skip(skip);
    // One draw for each palette and pixel, 16 * 1024 = 16384 in all. Drawing inside the threads
    // would make the result depend on which palette ran first.
    std::vector<float> draws(static_cast<std::size_t>(PaletteCount * PixelCount));
    for (float& u : draws) {
        u = random.NextUniform();
    }
    const std::array<Point, PixelCount> points = ToPoints(source, metric);
    ForEachPalette([&](int p) {
        const PalettePoints colours = LoadPalettePoints(palettes, p, metric);
        for (int i = 0; i < PixelCount; ++i) {
            const NearestPair pair = NearestTwo(colours, points[static_cast<std::size_t>(i)]);
            // Palette 2 starts at draw 1024, right after the last pixel of palette 1.
            const float u = draws[static_cast<std::size_t>((p - 1) * PixelCount + i)];
            // With distances 1 and 2 the fifth powers are 1 and 32, so the nearest is kept when 33
            // * u > 1, that is for u above about 0.03. Equal nonzero distances make it an even
            // choice at u = 0.5.
            const bool keepsNearest = KeepsNearest(pair.best.distance, pair.second.distance, u);
            choose(result, p, i, keepsNearest ? pair.best.index : pair.second.index);
        }
    });
    return result;
}

// The share of a pixel's error that goes to the neighbour at this offset. Offsets must point to
// pixels later in the scan, to the right in the same row or in a row below, because error left on
// a pixel already chosen would have no effect.
struct Spread {
    int column;
    int row;
    double weight;
};
// The weights add up to 16/16, so at full strength the whole error is passed on, except at the
// edges.
constexpr std::array<Spread, 4> FloydSteinbergSpread = {{
    {1, 0, 7.0 / 16.0},
    {-1, 1, 3.0 / 16.0},
    {0, 1, 5.0 / 16.0},
    {1, 1, 1.0 / 16.0},
}};
// Six shares of 1/8 pass on only 6/8 of the error; the remaining quarter is dropped on purpose of
// the weights.
constexpr std::array<Spread, 6> AtkinsonSpread = {{
    {1, 0, 1.0 / 8.0},
    {2, 0, 1.0 / 8.0},
    {-1, 1, 1.0 / 8.0},
    {0, 1, 1.0 / 8.0},
    {1, 1, 1.0 / 8.0},
    {0, 2, 1.0 / 8.0},
}};

template <std::size_t N>
MappingResult mapDiffused(const PaletteTable& palettes, const SourcePixels& source, Metric metric,
                          double strength, const std::array<Spread, N>& spread) {
    MappingResult result;
    const std::array<Point, PixelCount> points = ToPoints(source, metric);
    const SpaceRange range = RangeOf(metric);
    ForEachPalette([&](int p) {
        const PalettePoints colours = LoadPalettePoints(palettes, p, metric);
        // A fresh buffer for each palette, since the error depends on the colours chosen and must
        // not mix between palettes.
        std::vector<Point> error(PixelCount);
        for (int i = 0; i < PixelCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // The error below is measured from the clamped point, so what the clamp takes off is
            // not passed on and cannot pile up over many pixels.
            const Point adjusted = range.Clamp(points[at] + error[at]);
            const int index = Nearest(colours, adjusted).index;
            choose(result, p, i, index);
            const Point left =
                (adjusted - colours.point[static_cast<std::size_t>(index)]) * strength;
            const int column = i % PictureSide;
            const int row = i / PictureSide;
            for (const Spread& s : spread) {
                const int c = column + s.column;
                const int r = row + s.row;
                // Shares that fall outside the picture are lost. Without the column test, a share
                // from column 31 to its right would land on column 0 of the next row. The row
                // needs no lower test, as no offset points upwards.
                if (c >= 0 && c < PictureSide && r < PictureSide) {
                    error[static_cast<std::size_t>(r * PictureSide + c)] += left * s.weight;
                }
            }
        }
    });
    return result;
}

// The Bayer matrix of side 2^k, built by the recursion M(2n) = [4M, 4M + 2; 4M + 3, 4M + 1]
// from M(1) = [0].
template <int Side> constexpr std::array<int, Side * Side> bayerMatrix() {
    // The part built so far sits in the top left corner, always with a stride of Side. Side must
    // be a power of two, so that the last doubling ends exactly on it. For side 4 the first pass
    // gives 0 2 / 3 1, and the second turns the top row into 0 8 2 10.
    std::array<int, Side * Side> matrix{};
    for (int size = 1; size < Side; size *= 2) {
        std::array<int, Side * Side> next{};
        for (int r = 0; r < size; ++r) {
            for (int c = 0; c < size; ++c) {
                const int value = 4 * matrix[static_cast<std::size_t>(r * Side + c)];
                next[static_cast<std::size_t>(r * Side + c)] = value;
                next[static_cast<std::size_t>(r * Side + c + size)] = value + 2;
                next[static_cast<std::size_t>((r + size) * Side + c)] = value + 3;
                next[static_cast<std::size_t>((r + size) * Side + c + size)] = value + 1;
            }
        }
        matrix = next;
    }
    return matrix;
}

template <int Side>
MappingResult mapOrdered(const PaletteTable& palettes, const SourcePixels& source, Metric metric) {
    // Built at compile time and read by all palettes.
    static constexpr std::array<int, Side* Side> matrix = bayerMatrix<Side>();
    MappingResult result;
    const std::array<Point, PixelCount> points = ToPoints(source, metric);
    ForEachPalette([&](int p) {
        const PalettePoints colours = LoadPalettePoints(palettes, p, metric);
        // Taken from the palette's own colours, so the strength of the pattern differs from
        // palette to palette.
        const double step = LightnessStep(colours, metric);
        for (int i = 0; i < PixelCount; ++i) {
            const int column = i % PictureSide;
            const int row = i / PictureSide;
            // Thresholds (m + 1/2) / n^2 - 1/2 lie symmetrically about 0 and never reach 1/2.
            const double threshold =
                (matrix[static_cast<std::size_t>((row % Side) * Side + column % Side)] + 0.5) /
                    (Side * Side) -
                0.5;
            // For side 4 the threshold runs from 0.5 / 16 - 0.5 = -0.46875 to 15.5 / 16 - 0.5 =
            // 0.46875, so the shift stays under half a step either way. The pattern repeats in
            // whole tiles, as 32 is a multiple of both 4 and 8.
            const Point moved =
                MoveLightness(points[static_cast<std::size_t>(i)], metric, step * threshold);
            choose(result, p, i, Nearest(colours, moved).index);
        }
    });
    return result;
}

std::string percent(double strength) {
    // Clamped as MapPicture clamps it, so the title shows the strength really used: 1.7 reads
    // 100%, and 0.125 rounds to 13%.
    std::string text = std::to_string(std::lround(clampedStrength(strength) * 100.0));
    text.push_back('%');
    return text;
}

} // namespace

SourcePixels ReadSourcePixels(const platform::PixelSurface& source) {
    SourcePixels pixels{};
    for (int row = 0; row < PictureSide; ++row) {
        for (int column = 0; column < PictureSide; ++column) {
            // Row by row from the top left, the layout that every pixel number in the mappings
            // relies on.
            pixels[static_cast<std::size_t>(row * PictureSide + column)] =
                source.GetPixel(column, row);
        }
    }
    return pixels;
}

MappingResult MapPicture(const PaletteTable& palettes, const SourcePixels& source,
                         const MappingRequest& request) {
    if (request.metric == Metric::Rgb && request.method == Method::Closest) {
        return mapClosestByRgbNumbers(palettes, source);
    }
    if (request.metric == Metric::Rgb && request.method == Method::Speckle) {
        platform::RandomGenerator random(request.seed);
        random.Skip(request.skip);
        // The temporary surface lives until the call returns, which is long enough, as the result
        // holds no reference to it.
        return MapSemiRandom(palettes, PixelArraySurface(source), NoPreviews, random);
    }
    MappingResult result;
    switch (request.method) {
    case Method::Closest:
        result = mapClosest(palettes, source, request.metric);
        break;
    case Method::Speckle:
        result = mapSpeckle(palettes, source, request.metric, request.seed, request.skip);
        break;
    case Method::FloydSteinberg:
        result = mapDiffused(palettes, source, request.metric, clampedStrength(request.strength),
                             FloydSteinbergSpread);
        break;
    case Method::Atkinson:
        result = mapDiffused(palettes, source, request.metric, clampedStrength(request.strength),
                             AtkinsonSpread);
        break;
    case Method::Bayer4:
        result = mapOrdered<4>(palettes, source, request.metric);
        break;
    case Method::Bayer8:
        result = mapOrdered<8>(palettes, source, request.metric);
        break;
    }
    // Must follow the switch, whose mappings leave the totals at 0. The totals are RGB distances
    // whatever the metric, so they can be compared between metrics.
    fillErrors(palettes, source, result);
    return result;
}

void DrawPreviews(const PaletteTable& palettes, const ColorChoiceTable& choices,
                  PreviewSurfaces previews) {
    for (int p = 1; p <= PaletteCount; ++p) {
        platform::PixelSurface* preview = previews[static_cast<std::size_t>(p - 1)];
        if (preview == nullptr) {
            continue;
        }
        for (int row = 1; row <= PictureSide; ++row) {
            for (int column = 1; column <= PictureSide; ++column) {
                // Choices must be filled in beforehand, as each one is used directly as a colour
                // number.
                preview->SetPixel(column - 1, row - 1, palettes(p, choices(p, column, row)));
            }
        }
        // Once per preview, after its last pixel.
        preview->Refresh();
    }
}

// Adds in pixel order, because floating-point sums depend on the order and the figure should match
// the other mappings bit for bit. If a single pixel is off by (3, 4, 0), its distance is 5, the
// sum 25 and the total 5.
double ErrorTotal(const PaletteTable& palettes, const SourcePixels& source,
                  const ColorChoiceTable& choices, int palette) {
    double sum = 0;
    for (int i = 0; i < PixelCount; ++i) {
        const int column = i % PictureSide + 1;
        const int row = i / PictureSide + 1;
        const double distance = RGBDiff(source[static_cast<std::size_t>(i)],
                                        palettes(palette, choices(palette, column, row)));
        sum += distance * distance;
    }
    return std::sqrt(sum);
}

std::string MetricName(Metric metric) {
    switch (metric) {
    case Metric::Rgb:
        return "RGB";
    case Metric::Ciede2000:
        return "CIEDE2000";
    case Metric::Oklab:
        return "OKLab";
    }
    // Reached only by a value that is none of the listed metrics, which gets an empty name.
    return {};
}

std::string MethodName(Method method) {
    switch (method) {
    case Method::Closest:
        return "Closest Color";
    case Method::Speckle:
        return "Semi-Random (Speckly)";
    case Method::FloydSteinberg:
        return "Floyd-Steinberg";
    case Method::Atkinson:
        return "Atkinson";
    case Method::Bayer4:
        return "Bayer 4 x 4";
    case Method::Bayer8:
        return "Bayer 8 x 8";
    }
    return {};
}

// Builds titles such as "Floyd-Steinberg 75%, RGB" or "Semi-Random (Speckly), OKLab, seed 7".
std::string MappingTitle(const MappingRequest& request) {
    std::string title = MethodName(request.method);
    const bool diffused =
        request.method == Method::FloydSteinberg || request.method == Method::Atkinson;
    if (diffused) {
        title.append(" ").append(percent(request.strength));
    }
    // Closest and speckle in RGB keep their bare names, with neither metric nor seed. The other
    // methods name the metric even when it is RGB.
    if (request.metric == Metric::Rgb &&
        (request.method == Method::Closest || request.method == Method::Speckle)) {
        return title;
    }
    title.append(", ").append(MetricName(request.metric));
    if (request.method == Method::Speckle) {
        title.append(", seed ").append(std::to_string(request.seed));
    }
    return title;
}

} // namespace tessarine::palette
