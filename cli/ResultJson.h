#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QSize>
#include <QString>

#include "cli/Choices.h"
#include "cli/CoreAdapter.h"
#include "palette/Mapping.h"
#include "palette/Recommendation.h"
#include "picture/qt/SourcePicture.h"

namespace tessarine::cli {

// One charted palette of a picture.
struct ChartResult {
    int palette = 0;
    std::optional<ChartSummary> summary; // empty when the chart could not be made
    QString chartFile;                   // empty when no file was written
};

// Everything the JSON object of a mapped picture tells.
struct PictureResult {
    QString file;
    QSize size;
    FitChoice fit = FitChoice::None;
    MethodChoice method = MethodChoice::Closest;
    MetricChoice metric = MetricChoice::Rgb;
    std::optional<std::uint64_t> seed; // for a speckled mapping
    std::string mappingName;
    palette::MappingResult mapping;
    palette::PalettePair best;
    std::optional<palette::PalettePair> bestByScore; // with the palette scores
    std::optional<std::array<PaletteMeasures, palette::PaletteCount>> measures;
    PictureAdjustments adjustments;
    // With --tidy: the budget, and how many cells of each palette tidying changed.
    std::optional<double> tidyBudget;
    std::array<int, palette::PaletteCount> tidiedCells{};
    std::vector<ChartResult> charts;
    QString projectFile; // the project written with --save-project, else empty
    QString error;       // a chart file that could not be written; empty when all went well
    QString warning;     // the picture loaded with a fault; empty when it loaded whole
};

// The JSON line of a picture that was mapped, with its line end.
QByteArray PictureJsonLine(const PictureResult& result);

// The JSON line of a picture that could not be loaded: its file and the reason.
QByteArray LoadFailureJsonLine(const QString& file, const SourcePicture& loaded);

// The JSON line of a picture whose job broke off for another reason.
QByteArray FailureJsonLine(const QString& file, const QString& reason);

// The same two read back as objects, for code that looks at single fields.
QJsonObject PictureJson(const PictureResult& result);
QJsonObject LoadFailureJson(const QString& file, const SourcePicture& loaded);

// The same reason in a sentence for the error stream.
QString LoadFailureLine(const QString& file, const SourcePicture& loaded);

} // namespace tessarine::cli
