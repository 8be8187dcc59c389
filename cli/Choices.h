#pragma once

#include <optional>

#include <QString>

namespace tessarine::cli {

// How a picture of any size becomes the 32 x 32 source.
enum class FitChoice { Fill, Fit, Stretch, None };
// How each pixel gets its palette colour, and how colours are compared.
enum class MethodChoice { Closest, Speckle, FloydSteinberg, Atkinson, Bayer4, Bayer8 };
enum class MetricChoice { Rgb, Ciede2000, Oklab };
// What chart files are written as, and what marks their cells.
enum class ChartFormatChoice { Png, Svg, Pdf };
enum class CellMarkChoice { Numbers, Symbols, SymbolsBlankCommonest };
// How the tiles of a mosaic get their palettes: each its own best, or one for all.
enum class TilePaletteChoice { Each, Same };

// The names the choices take on the command line and in the JSON, and back.
QString FitName(FitChoice fit);
QString MethodName(MethodChoice method);
QString MetricName(MetricChoice metric);
QString FormatName(ChartFormatChoice format); // also the chart file's suffix

std::optional<FitChoice> FitFromName(const QString& name);
std::optional<MethodChoice> MethodFromName(const QString& name);
std::optional<MetricChoice> MetricFromName(const QString& name);
std::optional<ChartFormatChoice> FormatFromName(const QString& name);
QString TilePaletteName(TilePaletteChoice choice);
std::optional<TilePaletteChoice> TilePaletteFromName(const QString& name);

} // namespace tessarine::cli
