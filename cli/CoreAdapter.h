#pragma once

// Every call of tessarine-chart into the parts of the core that fit a picture, map it by a
// chosen method and metric, score the palettes, and lay out and write charts. The rest of
// the program speaks only to these functions, in its own types, so that each body here is
// the one place that knows how the core spells those operations.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include "chart/CopyPlan.h"
#include "cli/Choices.h"
#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "palette/Recommendation.h"
#include "picture/Resample.h"
#include "picture/qt/SourcePicture.h"
#include "platform/ColorValue.h"
#include "platform/Expected.h"

namespace tessarine::cli {

inline constexpr int SourceSide = palette::PictureSide;
inline constexpr int SourcePixelCount = SourceSide * SourceSide;

// The 32 x 32 source colours, row-major (index = row * 32 + column, from 0).
using SourcePixels = palette::SourcePixels;

// Reads the picture at path the way the fit needs it: for FitChoice::None the top-left
// 32 x 32 corner the source box shows; for the fits the 32 x 32 fitted picture itself
// (transparent parts over backColor), made in one pass over the file.
SourcePicture LoadPicture(const QString& path, FitChoice fit, QRgb backColor);
// The same over the source box's back colour, asked on the calling thread: only for the
// thread that made the application object.
SourcePicture LoadPicture(const QString& path, FitChoice fit);

// What the JSON says of a picture that loaded with a fault ("the picture ends early; ...");
// empty when it loaded whole.
QString PictureWarning(const SourcePicture& loaded);

// The back colour of the source box, which shows where a picture does not cover it. Asked
// once, on the thread that made the application object.
QRgb SourceBackColor();

// The 32 x 32 picture (QImage::Format_RGB32) that the mappings read from what LoadPicture
// loaded: for FitChoice::None exactly what the main window's source box holds after loading
// the same picture.
QImage FitSourcePicture(const QImage& loaded, FitChoice fit, QRgb backColor);

// The mapping of the source onto all sixteen palettes. The random draws of a speckled
// mapping come from a generator of its own, seeded with seed, so the result depends on
// nothing but the arguments.
palette::MappingResult MapSource(const palette::PaletteTable& palettes, const SourcePixels& source,
                                 MethodChoice method, MetricChoice metric, std::uint64_t seed);

// The core's names of a fit and of a mapping request, for the mosaic and the projects,
// which call the core themselves.
picture::FitMode FitModeOf(FitChoice fit);
palette::MappingRequest MappingRequestOf(MethodChoice method, MetricChoice metric,
                                         std::uint64_t seed);

// The name of the mapping in captions and in the JSON ("Closest Color", ...).
std::string MappingName(MethodChoice method, MetricChoice metric, std::uint64_t seed);

// The mapping with every palette's chart tidied within budget (CIEDE2000), its error
// totals those of the tidied charts, and how many cells of each palette changed.
struct TidiedResult {
    palette::MappingResult mapping;
    std::array<int, palette::PaletteCount> tidiedCells{};
};
TidiedResult TidyCharts(const palette::PaletteTable& palettes, const SourcePixels& source,
                        const palette::MappingResult& mapping, double budget);

// Brightness (stops), contrast, saturation and gamma of the fitted picture, in linear
// light; the neutral values change nothing.
struct PictureAdjustments {
    double brightness = 0;
    double contrast = 0;
    double saturation = 0;
    double gamma = 1;
    [[nodiscard]] bool IsNeutral() const {
        return brightness == 0 && contrast == 0 && saturation == 0 && gamma == 1;
    }
};

// The ranges each adjustment takes: least and most.
struct AdjustmentRange {
    double least = 0;
    double most = 0;
};
AdjustmentRange BrightnessRange();
AdjustmentRange ContrastRange();
AdjustmentRange SaturationRange();
AdjustmentRange GammaRange();

// The fitted picture adjusted; the very same picture at the neutral values.
QImage AdjustSourcePicture(const QImage& fitted, const PictureAdjustments& adjustments);

// What the palette scoring says of one palette's result; lower scores are better.
struct PaletteMeasures {
    double score = 0;
    double meanDeltaE = 0;
    int switches = 0;
    int isolatedCells = 0;
};

// The measures of all sixteen palettes, palette 1 first.
std::array<PaletteMeasures, palette::PaletteCount>
MeasurePalettes(const palette::PaletteTable& palettes, const SourcePixels& source,
                const palette::MappingResult& mapping);

// The two palettes of the least score, best first; equal scores go by palette number.
palette::PalettePair
BestByScore(const std::array<PaletteMeasures, palette::PaletteCount>& measures);

// What the chart of one palette holds beside the colour numbers themselves.
struct ChartSummary {
    std::array<int, palette::ColorsPerPalette> counts{}; // cells per colour 1..15
    std::vector<chart::CopyStep> copyPlan;               // the colours in copying order
};

struct ChartFileRequest {
    QString path;
    ChartFormatChoice format = ChartFormatChoice::Png;
    CellMarkChoice marks = CellMarkChoice::Numbers;
};

struct ChartOutcome {
    ChartSummary summary;
    // The file of the request is there, whole, or why not; a success when no file was asked
    // for.
    platform::Expected<void, QString> file;
};

// Lays out the chart of palette 1..16 and, when file is given, writes it whole or not at
// all.
ChartOutcome ChartPalette(const palette::PaletteTable& palettes,
                          const palette::ColorChoiceTable& choices, int palette,
                          const std::string& mappingName, const QString& pictureName,
                          const ChartFileRequest* file);

} // namespace tessarine::cli
