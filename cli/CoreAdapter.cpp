#include "cli/CoreAdapter.h"

#include "palette/Mappings.h"
#include "palette/Score.h"
#include "picture/qt/PictureFit.h"

namespace tessarine::cli {

namespace {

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

palette::MappingRequest mappingRequest(MethodChoice method, MetricChoice metric,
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

} // namespace

QString UnavailableFit(FitChoice) {
    return {};
}

QString UnavailableMapping(MethodChoice, MetricChoice) {
    return {};
}

QString UnavailableCharts() {
    return QStringLiteral("--out (chart files) is not available in this build of Tessarine");
}

SourcePicture LoadPicture(const QString& path, FitChoice fit) {
    // The main window's loading for "none", which decodes only the top-left 32 x 32; the
    // fit's decoding, turned, converted to sRGB and reduced, for the others.
    return fit == FitChoice::None ? SourcePicture::Load(path) : picture::LoadForFit(path);
}

QRgb SourceBackColor() {
    return picture::SourceBackColor();
}

QImage FitSourcePicture(const QImage& loaded, FitChoice fit, QRgb backColor) {
    if (fit == FitChoice::None) {
        return picture::SourceBoxPicture(loaded, backColor);
    }
    return picture::FitPicture(loaded, fitMode(fit), backColor);
}

palette::MappingResult MapSource(const palette::PaletteTable& palettes, const SourcePixels& source,
                                 MethodChoice method, MetricChoice metric, std::uint64_t seed) {
    return palette::MapPicture(palettes, source, mappingRequest(method, metric, seed));
}

std::string MappingName(MethodChoice method, MetricChoice metric, std::uint64_t seed) {
    return palette::MappingTitle(mappingRequest(method, metric, seed));
}

std::optional<std::array<PaletteMeasures, palette::PaletteCount>>
MeasurePalettes(const palette::PaletteTable& palettes, const SourcePixels& source,
                const palette::MappingResult& mapping) {
    const auto scores = palette::ScorePalettes(palettes, source, mapping);
    std::array<PaletteMeasures, palette::PaletteCount> measures{};
    for (std::size_t p = 0; p < measures.size(); ++p) {
        measures[p] = {.score = scores[p].score,
                       .meanDeltaE = scores[p].meanDeltaE,
                       .switches = scores[p].switches,
                       .isolatedCells = scores[p].isolatedCells};
    }
    return measures;
}

ChartOutcome ChartPalette(const palette::PaletteTable&, const palette::ColorChoiceTable&, int,
                          const std::string&, const QString&, const ChartFileRequest* file) {
    ChartOutcome outcome;
    if (file != nullptr) {
        outcome.writeError = UnavailableCharts();
    }
    return outcome;
}

} // namespace tessarine::cli
