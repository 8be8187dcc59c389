#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessarine::picture {

// How a picture of any shape becomes a square.
enum class FitMode {
    Fill,    // the chosen square of the picture (the centred one unless chosen) fills the box
    Fit,     // the whole picture inside the box, the rest in the back colour
    Stretch, // the whole picture squeezed or widened to the box
};

// A pixel packed as 0xAARRGGBB, not premultiplied: alpha in the top byte, then red, green
// and blue, each 0..255.
using PackedColor = std::uint32_t;

constexpr PackedColor PackColor(int red, int green, int blue, int alpha = 255) {
    return (static_cast<PackedColor>(alpha) << 24) | (static_cast<PackedColor>(red) << 16) |
           (static_cast<PackedColor>(green) << 8) | static_cast<PackedColor>(blue);
}
constexpr int AlphaOf(PackedColor color) {
    return static_cast<int>((color >> 24) & 0xFFu);
}
constexpr int RedOf(PackedColor color) {
    return static_cast<int>((color >> 16) & 0xFFu);
}
constexpr int GreenOf(PackedColor color) {
    return static_cast<int>((color >> 8) & 0xFFu);
}
constexpr int BlueOf(PackedColor color) {
    return static_cast<int>(color & 0xFFu);
}

// A read-only view of pixels in rows; stride is the number of pixels from the start of one
// row to the start of the next.
struct PixelView {
    const PackedColor* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    [[nodiscard]] const PackedColor* Row(int y) const { return pixels + y * stride; }
};

// Pixels that a resampling writes: width x height, row after row.
struct PixelGrid {
    int width = 0;
    int height = 0;
    std::vector<PackedColor> pixels;

    [[nodiscard]] PackedColor At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// A rectangle of the source in pixel units; its edges may lie inside pixels.
struct SourceArea {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// A rectangle of whole pixels in the result.
struct TargetRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The side of the source picture box and of every fitted picture.
inline constexpr int FittedSide = 32;

// The sRGB transfer curve: an 8-bit channel to linear light in 0..1, and back (rounded).
float LinearFromSrgb(int channel);
int SrgbFromLinear(float linear);

// Maps the area of the source onto target.width x target.height pixels. Every result pixel
// is the coverage-weighted mean of the source pixels under it, partly covered pixels at
// the area's edges by the part that lies under it, averaged in linear light: the channels
// are decoded from sRGB, averaged and encoded again. Where a result pixel lies inside one
// source pixel (a whole-number enlargement), it is that pixel's colour. Transparent pixels
// are first put over backColor (its alpha is ignored), as a painter would draw them over
// it, so the result is opaque. The area must lie inside the source.
void ResampleArea(const PixelView& source, const SourceArea& area, PackedColor backColor,
                  const TargetRect& target, PixelGrid& result);

// The same mapping for a picture that stays transparent: colours are weighted by their
// alpha (averaged premultiplied, in linear light) and the result keeps the mean alpha.
// Putting the result over a colour in linear light gives what putting every source
// pixel over it and then averaging gives.
void ResampleAreaKeepingAlpha(const PixelView& source, const SourceArea& area,
                              const TargetRect& target, PixelGrid& result);

// The centred square of side min(width, height); for an odd difference its edges lie
// half-way through a pixel.
SourceArea CentredSquare(int width, int height);

// Where a width x height picture lands in a side x side box under the mode, and which part
// of it is taken (square is the part for Fill; the whole picture is taken otherwise).
// Reductions use the area mapping above. Pictures smaller than the box are enlarged by
// whole-number steps so that every source pixel becomes a square of equal result pixels:
// the largest step that still fits, centred, with the back colour around it.
struct FitPlan {
    SourceArea area;
    TargetRect target;
};
FitPlan PlanFit(int width, int height, FitMode mode, const SourceArea& square,
                int side = FittedSide);

// A box of whole pixels that a picture is fitted to; the square box is side x side.
struct BoxSize {
    int width = FittedSide;
    int height = FittedSide;
};

// The centred area of the box's shape, as large as the picture allows: the whole height
// of a picture wider than the box's shape, the whole width otherwise. For a square box it
// is CentredSquare.
SourceArea CentredArea(int width, int height, BoxSize box);

// PlanFit for a box of any shape: the area is the part taken for Fill (its shape should
// be the box's, or the picture is squeezed to it); Fit scales by the tighter of the two
// sides; Stretch scales each side on its own. Small pictures are enlarged by the largest
// whole-number step that fits both sides, as in the square box.
FitPlan PlanFitToBox(int width, int height, FitMode mode, const SourceArea& area, BoxSize box);

// The side x side result of the plan for the picture: the back colour where the plan puts
// no picture.
PixelGrid FitToSquare(const PixelView& source, FitMode mode, PackedColor backColor,
                      const SourceArea& square, int side = FittedSide);
// The same with the centred square for Fill.
PixelGrid FitToSquare(const PixelView& source, FitMode mode, PackedColor backColor,
                      int side = FittedSide);

// The box.width x box.height result of PlanFitToBox, the back colour where the plan puts
// no picture.
PixelGrid FitToBox(const PixelView& source, FitMode mode, PackedColor backColor,
                   const SourceArea& area, BoxSize box);

} // namespace tessarine::picture
