#include "cli/CoreAdapter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "cli/MemorySurfaces.h"
#include "platform/RandomGenerator.h"

namespace tessarine::cli {

namespace {

const QString NotInThisBuild = QStringLiteral("is not available in this build of Tessarine");

bool isMainWindowMapping(MethodChoice method, MetricChoice metric) {
    return metric == MetricChoice::Rgb &&
           (method == MethodChoice::Closest || method == MethodChoice::Speckle);
}

} // namespace

QString UnavailableFit(FitChoice fit) {
    if (fit == FitChoice::None) {
        return {};
    }
    return QStringLiteral("--fit %1 %2; --fit none takes the top-left 32 x 32 pixels")
        .arg(FitName(fit), NotInThisBuild);
}

QString UnavailableMapping(MethodChoice method, MetricChoice metric) {
    if (isMainWindowMapping(method, metric)) {
        return {};
    }
    return QStringLiteral("--method %1 with --metric %2 %3; --method closest and "
                          "--method speckle with --metric rgb are")
        .arg(MethodName(method), MetricName(metric), NotInThisBuild);
}

QString UnavailableCharts() {
    return QStringLiteral("--out (chart files) %1").arg(NotInThisBuild);
}

SourcePicture LoadPicture(const QString& path, FitChoice) {
    return SourcePicture::Load(path);
}

QRgb SourceBackColor() {
    // The source box shows the background of a text-entry field where no picture covers it.
    return QGuiApplication::palette().color(QPalette::Base).rgb();
}

QImage FitSourcePicture(const QImage& loaded, FitChoice, QRgb backColor) {
    // As the source box takes a picture: filled with its back colour, then the picture
    // drawn over it unscaled at the top left, its transparent parts showing the back colour.
    QImage surface(SourceSide, SourceSide, QImage::Format_RGB32);
    surface.fill(backColor);
    QPainter painter(&surface);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, loaded);
    painter.end();
    return surface;
}

palette::MappingResult MapSource(const palette::PaletteTable& palettes, const SourcePixels& source,
                                 MethodChoice method, MetricChoice, std::uint64_t seed) {
    const SourceSurface surface(source);
    DiscardingSurface discarded;
    std::array<platform::PixelSurface*, palette::PaletteCount> previews{};
    previews.fill(&discarded);
    if (method == MethodChoice::Speckle) {
        platform::RandomGenerator random(seed);
        return palette::MapSemiRandom(palettes, surface, previews, random);
    }
    return palette::MapClosest(palettes, surface, previews);
}

std::string MappingName(MethodChoice method, MetricChoice) {
    return method == MethodChoice::Speckle ? "Semi-Random (Speckly)" : "Closest Color";
}

std::optional<std::array<PaletteMeasures, palette::PaletteCount>>
MeasurePalettes(const palette::PaletteTable&, const SourcePixels&, const palette::MappingResult&) {
    return std::nullopt;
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
