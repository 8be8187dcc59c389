#include "cli/ResultJson.h"

#include <QDir>
#include <QJsonArray>

namespace tessarine::cli {

namespace {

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

QJsonArray copyPlanOf(const std::vector<chart::CopyStep>& plan) {
    QJsonArray steps;
    for (const chart::CopyStep& step : plan) {
        QJsonArray rows;
        for (const chart::RowRuns& row : step.rows) {
            QJsonArray runs;
            for (const chart::CellRun& run : row.runs) {
                runs.append(QJsonArray{run.first, run.last});
            }
            rows.append(
                QJsonObject{{QStringLiteral("row"), row.row}, {QStringLiteral("runs"), runs}});
        }
        steps.append(
            QJsonObject{{QStringLiteral("colour"), step.number}, {QStringLiteral("rows"), rows}});
    }
    return steps;
}

QJsonObject sizeOf(QSize size) {
    return QJsonObject{{QStringLiteral("width"), size.width()},
                       {QStringLiteral("height"), size.height()}};
}

} // namespace

QJsonObject PictureJson(const PictureResult& result) {
    QJsonObject object{
        {QStringLiteral("file"), result.file},
        {QStringLiteral("size"), sizeOf(result.size)},
        {QStringLiteral("fit"), FitName(result.fit)},
        {QStringLiteral("method"), MethodName(result.method)},
        {QStringLiteral("metric"), MetricName(result.metric)},
        {QStringLiteral("mapping"), QString::fromStdString(result.mappingName)},
        {QStringLiteral("best"), QJsonArray{result.best.best, result.best.second}},
        {QStringLiteral("sentence"),
         QString::fromStdString(palette::RecommendationSentence(result.best))},
    };
    // A seed is a 64-bit number; a JSON number is a double, which holds whole numbers
    // exactly only up to 2^53, so the seed travels as a decimal string.
    if (result.seed) {
        object.insert(QStringLiteral("seed"), QString::number(*result.seed));
    }
    if (result.bestByScore) {
        object.insert(QStringLiteral("bestByScore"),
                      QJsonArray{result.bestByScore->best, result.bestByScore->second});
    }

    if (result.tidyBudget) {
        object.insert(QStringLiteral("tidy"), *result.tidyBudget);
    }
    if (!result.adjustments.IsNeutral()) {
        object.insert(QStringLiteral("adjustments"),
                      QJsonObject{{QStringLiteral("brightness"), result.adjustments.brightness},
                                  {QStringLiteral("contrast"), result.adjustments.contrast},
                                  {QStringLiteral("saturation"), result.adjustments.saturation},
                                  {QStringLiteral("gamma"), result.adjustments.gamma}});
    }

    QJsonArray palettes;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        QJsonObject entry{{QStringLiteral("palette"), p},
                          {QStringLiteral("errorTotal"), result.mapping.PaletteError(p)}};
        if (result.measures) {
            const PaletteMeasures& measure = (*result.measures)[static_cast<std::size_t>(p - 1)];
            entry.insert(QStringLiteral("score"), measure.score);
            entry.insert(QStringLiteral("meanDeltaE"), measure.meanDeltaE);
            entry.insert(QStringLiteral("switches"), measure.switches);
            entry.insert(QStringLiteral("isolatedCells"), measure.isolatedCells);
        }
        if (result.tidyBudget) {
            entry.insert(QStringLiteral("tidiedCells"),
                         result.tidiedCells[static_cast<std::size_t>(p - 1)]);
        }
        palettes.append(entry);
    }
    object.insert(QStringLiteral("palettes"), palettes);

    QJsonArray charts;
    for (const ChartResult& chart : result.charts) {
        QJsonObject entry{
            {QStringLiteral("palette"), chart.palette},
            {QStringLiteral("rows"), rowsOf(result.mapping.ColorChoice, chart.palette)}};
        if (chart.summary) {
            QJsonArray counts;
            for (const int count : chart.summary->counts) {
                counts.append(count);
            }
            entry.insert(QStringLiteral("counts"), counts);
            entry.insert(QStringLiteral("copyPlan"), copyPlanOf(chart.summary->copyPlan));
        }
        if (!chart.chartFile.isEmpty()) {
            entry.insert(QStringLiteral("chartFile"), chart.chartFile);
        }
        charts.append(entry);
    }
    object.insert(QStringLiteral("charts"), charts);

    if (!result.error.isEmpty()) {
        object.insert(QStringLiteral("error"), result.error);
    }
    return object;
}

QJsonObject LoadFailureJson(const QString& file, const SourcePicture& loaded) {
    QJsonObject object{{QStringLiteral("file"), file},
                       {QStringLiteral("error"), PictureProblemReason(loaded.problem)}};
    if (loaded.problem == PictureProblem::TooLarge && loaded.claimedSize.isValid()) {
        object.insert(QStringLiteral("claimedSize"), sizeOf(loaded.claimedSize));
    }
    return object;
}

QString LoadFailureLine(const QString& file, const SourcePicture& loaded) {
    QString reason = PictureProblemReason(loaded.problem);
    if (loaded.problem == PictureProblem::TooLarge && loaded.claimedSize.isValid()) {
        reason += QStringLiteral(" (%1 x %2 pixels)")
                      .arg(loaded.claimedSize.width())
                      .arg(loaded.claimedSize.height());
    }
    return QStringLiteral("could not load %1: this file is %2.")
        .arg(QDir::toNativeSeparators(file), reason);
}

} // namespace tessarine::cli
