#include "cli/PictureJob.h"

#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/CoreAdapter.h"
#include "palette/Recommendation.h"

namespace tessarine::cli {

namespace {

// A seed is a 64-bit number; a JSON number is a double, which holds whole numbers exactly
// only up to 2^53, so the seed travels as a decimal string.
QString seedText(std::uint64_t seed) {
    return QString::number(seed);
}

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

QJsonArray rowsOf(const palette::ColorChoiceTable& choices, int palette) {
    QJsonArray rows;
    for (int row = 1; row <= SourceSide; ++row) {
        QJsonArray numbers;
        for (int column = 1; column <= SourceSide; ++column) {
            numbers.append(choices(palette, column, row));
        }
        rows.append(numbers);
    }
    return rows;
}

QJsonArray copyPlanOf(const std::vector<CopyPlanStep>& plan) {
    QJsonArray steps;
    for (const CopyPlanStep& step : plan) {
        QJsonArray rows;
        for (const CopyPlanRow& row : step.rows) {
            QJsonArray runs;
            for (const CopyPlanRow::Run& run : row.runs) {
                runs.append(QJsonArray{run.first, run.last});
            }
            rows.append(
                QJsonObject{{QStringLiteral("row"), row.row}, {QStringLiteral("runs"), runs}});
        }
        steps.append(
            QJsonObject{{QStringLiteral("colour"), step.colour}, {QStringLiteral("rows"), rows}});
    }
    return steps;
}

std::vector<int> chartedPalettes(const RunSettings& settings, palette::PalettePair best) {
    switch (settings.charted) {
    case ChartedPalettes::Best:
        return {best.best};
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

PictureOutcome loadFailure(const PictureTask& task, const SourcePicture& loaded) {
    QJsonObject object{{QStringLiteral("file"), task.path},
                       {QStringLiteral("error"), PictureProblemReason(loaded.problem)}};
    QString reason = PictureProblemReason(loaded.problem);
    if (loaded.problem == PictureProblem::TooLarge && loaded.claimedSize.isValid()) {
        object.insert(QStringLiteral("claimedSize"),
                      QJsonObject{{QStringLiteral("width"), loaded.claimedSize.width()},
                                  {QStringLiteral("height"), loaded.claimedSize.height()}});
        reason += QStringLiteral(" (%1 x %2 pixels)")
                      .arg(loaded.claimedSize.width())
                      .arg(loaded.claimedSize.height());
    }
    PictureOutcome outcome;
    outcome.failed = true;
    outcome.json = oneLine(object);
    outcome.errorLine = QStringLiteral("could not load %1: this file is %2.")
                            .arg(QDir::toNativeSeparators(task.path), reason);
    return outcome;
}

} // namespace

PictureOutcome ChartOnePicture(const PictureTask& task, const JobContext& context) {
    const RunSettings& settings = *context.settings;
    const SourcePicture loaded = LoadPicture(task.path, settings.fit);
    if (!loaded.loaded()) {
        return loadFailure(task, loaded);
    }
    const QImage fitted = FitSourcePicture(loaded.picture, settings.fit, context.backColor);
    const SourcePixels source = sourcePixels(fitted);
    const palette::MappingResult mapping =
        MapSource(context.palettes, source, settings.method, settings.metric, settings.seed);
    const palette::PalettePair best = palette::BestPalettes(mapping.PaletteError);
    const std::string mappingName = MappingName(settings.method, settings.metric);

    QJsonObject object{
        {QStringLiteral("file"), task.path},
        {QStringLiteral("size"), QJsonObject{{QStringLiteral("width"), loaded.picture.width()},
                                             {QStringLiteral("height"), loaded.picture.height()}}},
        {QStringLiteral("fit"), FitName(settings.fit)},
        {QStringLiteral("method"), MethodName(settings.method)},
        {QStringLiteral("metric"), MetricName(settings.metric)},
        {QStringLiteral("mapping"), QString::fromStdString(mappingName)},
        {QStringLiteral("best"), QJsonArray{best.best, best.second}},
        {QStringLiteral("sentence"), QString::fromStdString(palette::RecommendationSentence(best))},
    };
    if (settings.method == MethodChoice::Speckle) {
        object.insert(QStringLiteral("seed"), seedText(settings.seed));
    }

    const auto measures = MeasurePalettes(context.palettes, source, mapping);
    QJsonArray palettes;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        QJsonObject entry{{QStringLiteral("palette"), p},
                          {QStringLiteral("errorTotal"), mapping.PaletteError(p)}};
        if (measures) {
            const PaletteMeasures& measure = (*measures)[static_cast<std::size_t>(p - 1)];
            entry.insert(QStringLiteral("score"), measure.score);
            entry.insert(QStringLiteral("meanDeltaE"), measure.meanDeltaE);
            entry.insert(QStringLiteral("switches"), measure.switches);
            entry.insert(QStringLiteral("isolatedCells"), measure.isolatedCells);
        }
        palettes.append(entry);
    }
    object.insert(QStringLiteral("palettes"), palettes);

    PictureOutcome outcome;
    QStringList writeErrors;
    QJsonArray charts;
    const QString pictureName = QFileInfo(task.path).fileName();
    for (const int p : chartedPalettes(settings, best)) {
        QJsonObject chart{{QStringLiteral("palette"), p},
                          {QStringLiteral("rows"), rowsOf(mapping.ColorChoice, p)}};
        ChartFileRequest request;
        const bool wantsFile = !settings.outDirectory.isEmpty();
        if (wantsFile) {
            request.path = chartFilePath(settings, task, p);
            request.format = settings.format;
            request.marks = settings.marks;
        }
        const ChartOutcome charted =
            ChartPalette(context.palettes, mapping.ColorChoice, p, mappingName, pictureName,
                         wantsFile ? &request : nullptr);
        if (charted.summary) {
            QJsonArray counts;
            for (const int count : charted.summary->counts) {
                counts.append(count);
            }
            chart.insert(QStringLiteral("counts"), counts);
            chart.insert(QStringLiteral("copyPlan"), copyPlanOf(charted.summary->copyPlan));
        }
        if (wantsFile && charted.written) {
            chart.insert(QStringLiteral("chartFile"), request.path);
        } else if (wantsFile) {
            writeErrors.append(charted.writeError);
        }
        charts.append(chart);
    }
    object.insert(QStringLiteral("charts"), charts);

    if (!writeErrors.isEmpty()) {
        object.insert(QStringLiteral("error"), writeErrors.join(QLatin1Char(' ')));
        outcome.failed = true;
        outcome.errorLine = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(task.path),
                                                         writeErrors.join(QLatin1Char(' ')));
    }
    outcome.json = oneLine(object);
    return outcome;
}

} // namespace tessarine::cli
