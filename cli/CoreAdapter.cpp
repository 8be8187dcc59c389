/*
 * Translates the program's own choices and structs into the core's and copies the core's answers
 * back, keeping no state between calls. A picture enters through LoadPicture, whose result
 * FitSourcePicture turns into the pixels to map, so both need the same fit. MapSource's mapping
 * can go through TidyCharts, which returns one of the same type, and MeasurePalettes then gives
 * the measures that BestByScore ranks. ChartPalette lays out one palette's chart from a table of
 * colour choices and writes a file only when asked.
 */
#include "cli/CoreAdapter.h"

#include <cmath>

#include "chart/ChartDocument.h"
#include "chart/Tidy.h"
#include "chart/qt/ChartPainter.h"
#include "palette/Color.h"
#include "palette/Mappings.h"
#include "palette/Score.h"
#include "picture/qt/PictureFit.h"
#include "picture/qt/StreamedFit.h"

namespace tessarine::cli {

namespace {

// None has no mode of its own and comes out as Fill. LoadPicture turns None aside before it calls
// this, so only FitModeOf can pass it in. With no default label, a compiler that warns about
// unhandled enumerators points here when a fit is added.
picture::FitMode fitMode(FitChoice fit) {
    switch (fit) {
    case FitChoice::Fit:
        return picture::FitMode::Fit;
    case FitChoice::Stretch:
        return picture::FitMode::Stretch;
    case FitChoice::Fill:
    case FitChoice::None:
        break;
    }
    return picture::FitMode::Fill;
}

} // namespace

// MapSource and MappingName both build their request here, so equal arguments give a name that
// belongs to the mapping that was run. The seed is set for every method, not just the speckled
// one. A choice missing from either switch would silently keep the request's default.
palette::MappingRequest MappingRequestOf(MethodChoice method, MetricChoice metric,
                                         std::uint64_t seed) {
    palette::MappingRequest request;
    switch (method) {
    case MethodChoice::Closest:
        request.method = palette::Method::Closest;
        break;
    case MethodChoice::Speckle:
        request.method = palette::Method::Speckle;
        break;
    case MethodChoice::FloydSteinberg:
        request.method = palette::Method::FloydSteinberg;
        break;
    case MethodChoice::Atkinson:
        request.method = palette::Method::Atkinson;
        break;
    case MethodChoice::Bayer4:
        request.method = palette::Method::Bayer4;
        break;
    case MethodChoice::Bayer8:
        request.method = palette::Method::Bayer8;
        break;
    }
    switch (metric) {
    case MetricChoice::Rgb:
        request.metric = palette::Metric::Rgb;
        break;
    case MetricChoice::Ciede2000:
        request.metric = palette::Metric::Ciede2000;
        break;
    case MetricChoice::Oklab:
        request.metric = palette::Metric::Oklab;
        break;
    }
    request.seed = seed;
    return request;
}

// A caller that treats None apart must test for it first, since the result cannot be told from
// Fill.
picture::FitMode FitModeOf(FitChoice fit) {
    return fitMode(fit);
}

// The four ranges return the core's own constants, so limits checked against them follow the core
// when it changes.
AdjustmentRange BrightnessRange() {
    return {picture::LeastBrightness, picture::MostBrightness};
}
AdjustmentRange ContrastRange() {
    return {picture::LeastContrast, picture::MostContrast};
}
AdjustmentRange SaturationRange() {
    return {picture::LeastSaturation, picture::MostSaturation};
}
AdjustmentRange GammaRange() {
    return {picture::LeastGamma, picture::MostGamma};
}

// The values are handed on as they are, with no clamping here. The designated initialisers must
// stay in the order in which the core's struct declares its fields, or this no longer compiles.
QImage AdjustSourcePicture(const QImage& fitted, const PictureAdjustments& adjustments) {
    return picture::AdjustPicture(fitted, {.brightness = adjustments.brightness,
                                           .contrast = adjustments.contrast,
                                           .saturation = adjustments.saturation,
                                           .gamma = adjustments.gamma});
}

SourcePicture LoadPicture(const QString& path, FitChoice fit, QRgb backColor) {
    // The main window's loading for "none", which decodes only the top-left 32 x 32; the
    // fit's decoding, turned, converted to sRGB and reduced straight to 32 x 32, for the
    // others.
    if (fit == FitChoice::None) {
        // backColor plays no part on this path; FitSourcePicture applies it later for None.
        return SourcePicture::Load(path);
    }
    picture::FitFileRequest request;
    // Of the pictures in the result, only the fitted one is used below.
    request.workingPicture = false;
    request.mode = fitMode(fit);
    request.backColor = backColor;
    picture::FittedFile fitted = picture::FitFile(path, request);
    // After a failed load the source goes back as it came, so the caller has to ask loaded()
    // before using the picture.
    if (fitted.source.loaded()) {
        // Only the picture is replaced. The other fields, such as endsEarly, still describe the
        // file, and PictureWarning depends on that.
        fitted.source.picture = fitted.fitted;
    }
    return fitted.source;
}

SourcePicture LoadPicture(const QString& path, FitChoice fit) {
    return LoadPicture(path, fit, picture::SourceBackColor());
}

QString PictureWarning(const SourcePicture& loaded) {
    return loaded.endsEarly ? QStringLiteral("the picture ends early; the missing part is grey")
                            : QString();
}

QRgb SourceBackColor() {
    return picture::SourceBackColor();
}

// The fit must be the one LoadPicture was given. For anything but None this changes only the pixel
// format: a picture of another size would keep its size, and backColor is not used because it went
// in during loading.
QImage FitSourcePicture(const QImage& loaded, FitChoice fit, QRgb backColor) {
    if (fit == FitChoice::None) {
        return picture::SourceBoxPicture(loaded, backColor);
    }
    // LoadPicture made the fitted picture already.
    return loaded.convertToFormat(QImage::Format_RGB32);
}

palette::MappingResult MapSource(const palette::PaletteTable& palettes, const SourcePixels& source,
                                 MethodChoice method, MetricChoice metric, std::uint64_t seed) {
    return palette::MapPicture(palettes, source, MappingRequestOf(method, metric, seed));
}

std::string MappingName(MethodChoice method, MetricChoice metric, std::uint64_t seed) {
    return palette::MappingTitle(MappingRequestOf(method, metric, seed));
}

// Tidying changes colour choices, so the error totals of the incoming mapping no longer hold and
// are worked out again from the new choices. Only ColorChoice and PaletteError are filled in the
// returned mapping; nothing else is carried over from the argument.
TidiedResult TidyCharts(const palette::PaletteTable& palettes, const SourcePixels& source,
                        const palette::MappingResult& mapping, double budget) {
    chart::TidiedMapping tidied = chart::TidyMapping(palettes, source, mapping.ColorChoice, budget);
    TidiedResult result;
    result.mapping.ColorChoice = tidied.choices;
    result.tidiedCells = tidied.tidiedCells;
    // The error total as the mappings add it: the root of the summed squared RGB distances,
    // row by row and left to right.
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        // The sum starts afresh for each palette. Floating-point addition depends on its order, so
        // changing the loops could alter the last digits and break equality with totals added the
        // usual way.
        double sum = 0;
        for (int row = 1; row <= SourceSide; ++row) {
            for (int column = 1; column <= SourceSide; ++column) {
                // Rows and columns count from 1 but source from 0: row 2, column 3 reads index 1 *
                // 32 + 3 - 1 = 34. The choice table takes the column before the row, the reverse
                // of the loop nesting.
                const double distance = palette::RGBDiff(
                    source[static_cast<std::size_t>((row - 1) * SourceSide + column - 1)],
                    palettes(p, tidied.choices(p, column, row)));
                sum += distance * distance;
            }
        }
        // If two cells are off by 3 and 4 and the rest match exactly, the total is the root of 9 +
        // 16, which is 5.
        result.mapping.PaletteError(p) = std::sqrt(sum);
    }
    return result;
}

std::array<PaletteMeasures, palette::PaletteCount>
MeasurePalettes(const palette::PaletteTable& palettes, const SourcePixels& source,
                const palette::MappingResult& mapping) {
    const auto scores = palette::ScorePalettes(palettes, source, mapping);
    std::array<PaletteMeasures, palette::PaletteCount> measures{};
    for (std::size_t p = 0; p < measures.size(); ++p) {
        // Index p holds palette p + 1, in the order the scores arrive.
        measures[p] = {.score = scores[p].score,
                       .meanDeltaE = scores[p].meanDeltaE,
                       .switches = scores[p].switches,
                       .isolatedCells = scores[p].isolatedCells};
    }
    return measures;
}

palette::PalettePair
BestByScore(const std::array<PaletteMeasures, palette::PaletteCount>& measures) {
    // Only the score is copied and the other fields stay at their initial values, so the ranking
    // can rest on nothing else in the measures.
    std::array<palette::PaletteScore, palette::PaletteCount> scores{};
    for (std::size_t p = 0; p < scores.size(); ++p) {
        scores[p].score = measures[p].score;
    }
    const std::array<int, palette::PaletteCount> order = palette::RankByScore(scores);
    // The first two entries of the ranking are used unchanged, with no shift between index and
    // palette number.
    return {.best = order[0], .second = order[1]};
}

// The summary is taken from the same document that is written to the file, so the counts and the
// copy plan agree with the chart. It is filled whether or not a file is asked for, and a failed
// write leaves it usable.
ChartOutcome ChartPalette(const palette::PaletteTable& palettes,
                          const palette::ColorChoiceTable& choices, int palette,
                          const std::string& mappingName, const QString& pictureName,
                          const ChartFileRequest* file) {
    const chart::ChartDocument document = chart::MakeChartDocument(
        palettes, choices, palette, mappingName, pictureName.toStdString());
    ChartSummary summary;
    for (int number = 1; number <= palette::ColorsPerPalette; ++number) {
        // Colour numbers start at 1 and the array at 0, so colour 1 lands in counts[0] and colour
        // 15 in counts[14].
        summary.counts[static_cast<std::size_t>(number - 1)] = document.Entry(number).count;
    }
    summary.copyPlan = document.plan.steps;

    ChartOutcome outcome;
    outcome.summary = std::move(summary);
    // Without a request, outcome.file keeps its default state, which callers read as success.
    if (file != nullptr) {
        chart::ChartFileOptions options;
        switch (file->format) {
        case ChartFormatChoice::Png:
            options.format = chart::ChartFormat::Png;
            break;
        case ChartFormatChoice::Svg:
            options.format = chart::ChartFormat::Svg;
            break;
        case ChartFormatChoice::Pdf:
            options.format = chart::ChartFormat::Pdf;
            break;
        }
        switch (file->marks) {
        case CellMarkChoice::Numbers:
            options.marks = chart::CellMarks::Numbers;
            break;
        case CellMarkChoice::Symbols:
            options.marks = chart::CellMarks::Symbols;
            break;
        case CellMarkChoice::SymbolsBlankCommonest:
            options.marks = chart::CellMarks::SymbolsBlankCommonest;
            break;
        }
        // A batch syncs its folder once when all its files are written.
        options.sync = chart::FileSync::Deferred;
        // The result is passed on unexamined, so the caller must look at outcome.file to learn of
        // a failed write.
        outcome.file = chart::WriteChartFile(document, file->path, options);
    }
    return outcome;
}

} // namespace tessarine::cli
