/*
 * Carries results between the command line and project files in both directions: one path packs a
 * charted picture's result into a project, the other reads a project file and charts it. Charting
 * takes either the stored mapping or a new one made from the stored pixels, and both ways meet
 * again at the ranking, the measures and FinishPicture. The palettes used are the project's own,
 * not those of the shared context.
 */
#include "cli/ProjectJob.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include "job/ProjectLimits.h"
#include "palette/Recommendation.h"
#include "picture/Resample.h"
#include "picture/qt/FileNames.h"

namespace tessarine::cli {

namespace {

// The switch has no default, so a compiler that checks switches over enums can point out a method
// added later. The return after it only serves a value outside the named ones.
MethodChoice methodChoiceOf(palette::Method method) {
    switch (method) {
    case palette::Method::Closest:
        return MethodChoice::Closest;
    case palette::Method::Speckle:
        return MethodChoice::Speckle;
    case palette::Method::FloydSteinberg:
        return MethodChoice::FloydSteinberg;
    case palette::Method::Atkinson:
        return MethodChoice::Atkinson;
    case palette::Method::Bayer4:
        return MethodChoice::Bayer4;
    case palette::Method::Bayer8:
        return MethodChoice::Bayer8;
    }
    return MethodChoice::Closest;
}

MetricChoice metricChoiceOf(palette::Metric metric) {
    switch (metric) {
    case palette::Metric::Rgb:
        return MetricChoice::Rgb;
    case palette::Metric::Ciede2000:
        return MetricChoice::Ciede2000;
    case palette::Metric::Oklab:
        return MetricChoice::Oklab;
    }
    return MetricChoice::Rgb;
}

// Only the mode is carried over; the square in the record is not. No record means that the picture
// was not fitted, the same convention that ProjectOfPicture writes by.
FitChoice fitChoiceOf(const std::optional<job::FitRecord>& fit) {
    if (!fit.has_value()) {
        return FitChoice::None;
    }
    switch (fit->mode) {
    case picture::FitMode::Fill:
        return FitChoice::Fill;
    case picture::FitMode::Fit:
        return FitChoice::Fit;
    case picture::FitMode::Stretch:
        return FitChoice::Stretch;
    }
    return FitChoice::None;
}

// Compact JSON holds no line break of its own, since those inside strings are escaped, so the one
// appended here is the only one and the object stays on one line.
QByteArray oneLine(const QJsonObject& object) {
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line.append('\n');
    return line;
}

} // namespace

QString ProjectFilePath(const RunSettings& settings, const PictureTask& task) {
    return QDir(settings.projectDirectory)
        .filePath(task.chartStem + QLatin1Char('.') + QLatin1String(job::ProjectSuffix));
}

job::Project ProjectOfPicture(const QString& path, QSize originalSize, FitChoice fit,
                              const palette::SourcePixels& source,
                              const palette::PaletteTable& palettes, const PictureResult& result,
                              std::uint64_t seed) {
    job::Project project;
    job::JobState& state = project.job;
    state.source.pixels = source;
    // The job keeps the name's own bytes, also where they are not UTF-8.
    state.source.originalPath =
        picture::BytesFromName(QFileInfo(path).absoluteFilePath()).toStdString();
    state.source.originalWidth = originalSize.width();
    state.source.originalHeight = originalSize.height();
    // Without a fit no record is made, which fitChoiceOf reads back as None. The square is
    // recorded for each mode, not just for Fill.
    if (fit != FitChoice::None) {
        const picture::SourceArea square =
            picture::CentredSquare(originalSize.width(), originalSize.height());
        // None cannot get here, so what is neither Fit nor Stretch is recorded as Fill.
        state.source.fit =
            job::FitRecord{.mode = fit == FitChoice::Fit       ? picture::FitMode::Fit
                                   : fit == FitChoice::Stretch ? picture::FitMode::Stretch
                                                               : picture::FitMode::Fill,
                           .squareLeft = square.left,
                           .squareTop = square.top,
                           .squareSide = square.width};
    }
    // Copied field by field: an adjustment left out here would be saved with its default value.
    state.source.adjustments = {.brightness = result.adjustments.brightness,
                                .contrast = result.adjustments.contrast,
                                .saturation = result.adjustments.saturation,
                                .gamma = result.adjustments.gamma};
    state.palettes = palettes;
    job::MappingRecord mapping;
    // The seed comes from the parameter, because the result's own is optional and stays empty for
    // methods other than Speckle in ChartOneProject.
    mapping.request = MappingRequestOf(result.method, result.metric, seed);
    mapping.name = result.mappingName;
    mapping.result = result.mapping;
    // The mapping keeps its own copy of the pixels it was made from, and ChartOneProject measures
    // a stored mapping against this copy.
    mapping.source = source;
    // The name the charts carry, each byte that is not UTF-8 shown as U+FFFD.
    mapping.pictureName = picture::ChartNameFromName(QFileInfo(path).fileName()).toStdString();
    // With no hand edits yet, the charts start out equal to the mapping's own choice.
    state.charts = result.mapping.ColorChoice;
    state.mapping = std::move(mapping);
    job::TakeOriginal(project);
    return project;
}

PictureOutcome ChartOneProject(const PictureTask& task, const JobContext& context) {
    const RunSettings& settings = *context.settings;
    PictureOutcome outcome;
    const job::ProjectReading reading = job::ReadProjectFile(task.path);
    // A project that cannot be read ends here, before anything is mapped or charted. The JSON
    // keeps the path as given, while the line for people shows it with native separators.
    if (!reading.project.has_value()) {
        outcome.failed = true;
        outcome.json = oneLine(QJsonObject{{QStringLiteral("file"), task.path},
                                           {QStringLiteral("error"), reading.problem}});
        outcome.errorLine =
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(task.path), reading.problem);
        return outcome;
    }
    const job::JobState& state = reading.project->job;

    PictureResult result;
    result.file = task.path;
    // This is the size of the original picture, not of the pixels stored in the project.
    result.size = QSize(state.source.originalWidth, state.source.originalHeight);
    result.fit = fitChoiceOf(state.source.fit);
    // Pixels and name start as the job's source; a stored mapping replaces both with its own
    // further down, so that its measures compare it with what it was made from.
    palette::SourcePixels measuredAgainst = state.source.pixels;
    QString pictureName =
        QFileInfo(picture::NameFromBytes(QByteArray::fromStdString(state.source.originalPath)))
            .fileName();
    // A project without a mapping gets a new one even when --remap was not asked for.
    if (state.mapping.has_value() && !settings.remap) {
        // The charts as the windows show them: the mapping with the hand edits applied, the
        // errors and the sentence of the mapping itself.
        const job::MappingRecord& mapping = *state.mapping;
        result.method = methodChoiceOf(mapping.request.method);
        result.metric = metricChoiceOf(mapping.request.metric);
        // The seed is passed on only where it shaped the mapping; for the other methods the
        // optional stays empty.
        if (mapping.request.method == palette::Method::Speckle) {
            result.seed = mapping.request.seed;
        }
        result.mappingName = mapping.name;
        result.mapping.ColorChoice = state.charts.value_or(mapping.result.ColorChoice);
        result.mapping.PaletteError = mapping.result.PaletteError;
        measuredAgainst = mapping.source;
        // Unlike originalPath, which holds raw bytes, this name was stored as UTF-8 and is read
        // back as such.
        pictureName = QString::fromStdString(mapping.pictureName);
    } else {
        result.method = settings.method;
        result.metric = settings.metric;
        if (settings.method == MethodChoice::Speckle) {
            result.seed = settings.seed;
        }
        result.mappingName = MappingName(settings.method, settings.metric, settings.seed);
        // Maps the pixels stored in the project, so the original file is not opened here. Hand
        // edits in state.charts play no part in the new mapping.
        result.mapping = MapSource(state.palettes, state.source.pixels, settings.method,
                                   settings.metric, settings.seed);
    }
    // The ranking sees only the errors. For a stored mapping these do not include the hand edits,
    // so an edit cannot change which palettes are best, while the measures below are given the
    // edited choice.
    result.best = palette::BestPalettes(result.mapping.PaletteError);
    result.measures = MeasurePalettes(state.palettes, measuredAgainst, result.mapping);

    return FinishPicture(task, context, state.palettes, pictureName, std::move(result));
}

} // namespace tessarine::cli
