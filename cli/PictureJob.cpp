#include "cli/PictureJob.h"

#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include "cli/CoreAdapter.h"
#include "cli/ResultJson.h"

namespace tessarine::cli {

namespace {

SourcePixels sourcePixels(const QImage& fitted) {
    SourcePixels pixels{};
    for (int y = 0; y < SourceSide; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(fitted.constScanLine(y));
        for (int x = 0; x < SourceSide; ++x) {
            const QRgb colour = line[x];
            pixels[static_cast<std::size_t>(y * SourceSide + x)] =
                qRed(colour) + 256 * qGreen(colour) + 65536 * qBlue(colour);
        }
    }
    return pixels;
}

std::vector<int> chartedPalettes(const RunSettings& settings, const PictureResult& result) {
    switch (settings.charted) {
    case ChartedPalettes::Best:
        // Compared by how colours look, the best is the one that looks closest: the best
        // score. By RGB numbers it is the least error, as the main window names it.
        if (settings.metric != MetricChoice::Rgb && result.bestByScore) {
            return {result.bestByScore->best};
        }
        return {result.best.best};
    case ChartedPalettes::One:
        return {settings.chartedPalette};
    case ChartedPalettes::All:
        break;
    }
    std::vector<int> all;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        all.push_back(p);
    }
    return all;
}

QString chartFilePath(const RunSettings& settings, const PictureTask& task, int palette) {
    const QString name = QStringLiteral("%1-p%2.%3")
                             .arg(task.chartStem)
                             .arg(palette, 2, 10, QLatin1Char('0'))
                             .arg(FormatName(settings.format));
    return QDir(settings.outDirectory).filePath(name);
}

QByteArray oneLine(const QJsonObject& object) {
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line.append('\n');
    return line;
}

} // namespace

PictureOutcome ChartOnePicture(const PictureTask& task, const JobContext& context) {
    const RunSettings& settings = *context.settings;
    PictureOutcome outcome;
    const SourcePicture loaded = LoadPicture(task.path, settings.fit);
    if (!loaded.loaded()) {
        outcome.failed = true;
        outcome.json = oneLine(LoadFailureJson(task.path, loaded));
        outcome.errorLine = LoadFailureLine(task.path, loaded);
        return outcome;
    }
    const QImage fitted = AdjustSourcePicture(
        FitSourcePicture(loaded.picture, settings.fit, context.backColor), settings.adjustments);
    const SourcePixels source = sourcePixels(fitted);

    PictureResult result;
    result.file = task.path;
    result.size = loaded.size;
    result.fit = settings.fit;
    result.method = settings.method;
    result.metric = settings.metric;
    if (settings.method == MethodChoice::Speckle) {
        result.seed = settings.seed;
    }
    result.adjustments = settings.adjustments;
    result.mappingName = MappingName(settings.method, settings.metric, settings.seed);
    result.mapping =
        MapSource(context.palettes, source, settings.method, settings.metric, settings.seed);
    if (settings.tidyBudget) {
        TidiedResult tidied =
            TidyCharts(context.palettes, source, result.mapping, *settings.tidyBudget);
        result.mapping = tidied.mapping;
        result.tidyBudget = settings.tidyBudget;
        result.tidiedCells = tidied.tidiedCells;
    }
    result.best = palette::BestPalettes(result.mapping.PaletteError);
    result.measures = MeasurePalettes(context.palettes, source, result.mapping);
    if (result.measures) {
        result.bestByScore = BestByScore(*result.measures);
    }

    QStringList writeErrors;
    const QString pictureName = QFileInfo(task.path).fileName();
    const bool wantsFiles = !settings.outDirectory.isEmpty();
    for (const int p : chartedPalettes(settings, result)) {
        ChartFileRequest request;
        if (wantsFiles) {
            request.path = chartFilePath(settings, task, p);
            request.format = settings.format;
            request.marks = settings.marks;
        }
        ChartOutcome charted =
            ChartPalette(context.palettes, result.mapping.ColorChoice, p, result.mappingName,
                         pictureName, wantsFiles ? &request : nullptr);
        ChartResult chart{p, std::move(charted.summary), {}};
        if (wantsFiles && charted.written) {
            chart.chartFile = request.path;
        } else if (wantsFiles) {
            writeErrors.append(charted.writeError);
        }
        result.charts.push_back(std::move(chart));
    }
    if (!writeErrors.isEmpty()) {
        // The mapping and the files that were written still count; the picture as a whole
        // failed, so the run ends with status 1.
        result.error = writeErrors.join(QLatin1Char(' '));
        outcome.failed = true;
        outcome.errorLine =
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(task.path), result.error);
    }
    outcome.json = oneLine(PictureJson(result));
    return outcome;
}

} // namespace tessarine::cli
