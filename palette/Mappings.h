#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "palette/Mapping.h"
#include "palette/PaletteTable.h"
#include "platform/ColorValue.h"
#include "platform/PixelSurface.h"

namespace tessarine::palette {

// How near two colours are: by plain distance in the sRGB cube, by CIEDE2000 on CIELAB,
// or by Euclidean distance in OKLab.
enum class Metric { Rgb, Ciede2000, Oklab };

// How each pixel gets its colour:
// - Closest: the nearest colour by the metric.
// - Speckle: the nearest or the second nearest, drawn at random with the odds of the
//   "Semi-Random (Speckly)" command, from a generator seeded with the request's seed.
// - FloydSteinberg, Atkinson: error diffusion. Pixels are visited row by row, left to
//   right; what separates a pixel (plus the error it received) from its chosen colour,
//   times the strength, is handed on to the pixels not yet visited. Floyd-Steinberg hands
//   on all of it (7/16 right, 3/16 below left, 5/16 below, 1/16 below right); Atkinson
//   hands on six eighths (1/8 each to the next two on the right, the three below and the
//   one two rows below), which keeps flat areas calmer. The error is measured in the
//   metric's own space (sRGB channels, CIELAB, OKLab), and the adjusted colour is kept
//   within that space's range, so that an error no palette colour can take away does not
//   grow without end. Error that would leave the picture is dropped.
// - Bayer4, Bayer8: ordered dithering with the 4 x 4 or 8 x 8 Bayer threshold matrix. Each
//   pixel is moved along the lightness axis (all three sRGB channels alike, or L of CIELAB
//   or OKLab) by its threshold (-1/2..1/2) times the palette's lightness step, the spread
//   of its lightnesses divided by the number of gaps between them, and takes the nearest
//   colour to the moved one.
enum class Method { Closest, Speckle, FloydSteinberg, Atkinson, Bayer4, Bayer8 };

struct MappingRequest {
    Method method = Method::Closest;
    Metric metric = Metric::Rgb;
    double strength = 1.0;  // error diffusion, 0..1; outside it is brought into it
    std::uint64_t seed = 0; // speckle
    // Speckle: values the generator hands out unused after its seeding, so that a speckle
    // drawn from a generator that had already drawn can be drawn again.
    std::uint64_t skip = 0;
};

// 32 x 32 source colours, row-major (index = row * 32 + column, from 0), RGBValue layout.
using SourcePixels = std::array<RGBValue, PictureSide * PictureSide>;

// The top-left 32 x 32 pixels of a surface, read row by row.
SourcePixels ReadSourcePixels(const platform::PixelSurface& source);

// Maps the source onto all sixteen palettes. Among colours at the same difference the
// lowest-numbered wins, as in the two commands. Closest with Rgb gives exactly what
// MapClosest gives, and Speckle with Rgb exactly what MapSemiRandom gives with a
// platform::RandomGenerator seeded with the request's seed. PaletteError is, for every
// method, the square root of the summed squared RGB distances between each source pixel
// and its chosen colour, the error the main window's recommendation compares.
MappingResult MapPicture(const PaletteTable& palettes, const SourcePixels& source,
                         const MappingRequest& request);

// The error total of one palette's colour numbers against the source, as MapPicture
// measures it: the root of the summed squared RGB distances, added row by row.
double ErrorTotal(const PaletteTable& palettes, const SourcePixels& source,
                  const ColorChoiceTable& choices, int palette);

// Draws the chosen colours of every palette into its preview surface and refreshes it.
void DrawPreviews(const PaletteTable& palettes, const ColorChoiceTable& choices,
                  PreviewSurfaces previews);

// "RGB", "CIEDE2000", "OKLab".
std::string MetricName(Metric metric);
// "Closest Color", "Semi-Random (Speckly)", "Floyd-Steinberg", "Atkinson", "Bayer 4 x 4",
// "Bayer 8 x 8".
std::string MethodName(Method method);
// The name of a mapping for the windows and files that show where a result comes from:
// "Closest Color" and "Semi-Random (Speckly)" for the two the buttons run (with RGB); any
// other gets its metric, its strength or its seed after a comma, as in
// "Floyd-Steinberg 75%, CIEDE2000" or "Semi-Random (Speckly), OKLab, seed 7".
std::string MappingTitle(const MappingRequest& request);

} // namespace tessarine::palette
