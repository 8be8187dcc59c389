#include "cli/PictureJob.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "chart/qt/ChartPainter.h"
#include "chart/qt/PageMemory.h"
#include "chart/qt/PageThreads.h"
#include "cli/MemoryBudget.h"
#include "picture/qt/FileNames.h"

#include "cli/CoreAdapter.h"
#include "cli/MosaicJob.h"
#include "cli/PictureHeader.h"
#include "cli/ProjectJob.h"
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
    // Compared by how colours look, the best is the one that looks closest: the best score.
    // By RGB numbers it is the least error, as the main window names it.
    const int best = settings.metric != MetricChoice::Rgb && result.bestByScore
                         ? result.bestByScore->best
                         : result.best.best;
    return ChartedPaletteNumbers(settings, best);
}

QString chartFilePath(const RunSettings& settings, const PictureTask& task, int palette) {
    const QString name = QStringLiteral("%1-p%2.%3")
                             .arg(task.chartStem)
                             .arg(palette, 2, 10, QLatin1Char('0'))
                             .arg(FormatName(settings.format));
    return QDir(settings.outDirectory).filePath(name);
}

// What decoding and fitting a picture holds at its peak, per pixel of the picture: the
// decoded picture and the working copies of the fit, measured on large photographs.
constexpr std::int64_t FitBytesPerPixel = 6;
// A rasterised page is held once as an image of four bytes a pixel; the painter's and the
// PNG writer's own buffers (a compressor on each of its threads, the compressed bands) add
// a few megabytes, measured at 300 dpi.
constexpr std::int64_t PageBytesPerPixel = 4;
constexpr std::int64_t PageWorkingBytes = std::int64_t{8} << 20;

// What reading a picture a band of rows at a time holds at its peak, per column of the
// picture (the band of 16 rows as decoded and as 0xAARRGGBB, and the sums of the area
// averages), and besides the columns (the decoder's own state and buffers).
constexpr std::int64_t BandBytesPerColumn = 512;
constexpr std::int64_t BandWorkingBytes = std::int64_t{8} << 20;

// How the picture is to be decoded: for the fit in bands where the file allows, or whole.
enum class Decoding { ForFit, Whole };

std::int64_t decodingBytes(const QString& path, Decoding decoding) {
    // Only a regular file is looked into: a FIFO given as a picture would hold the job for
    // ever at its opening. The loading then refuses it with its reason.
    const auto opened = picture::OpenRegularFile(picture::BytesFromName(path));
    if (!opened) {
        return 0;
    }
    ::close(*opened);
    const std::optional<PictureHeader> header = ReadPictureHeader(path);
    const QSize size = header ? header->size : QImageReader(path).size();
    if (!size.isValid()) {
        return 0;
    }
    if (decoding == Decoding::ForFit && header && header->inBands) {
        return std::int64_t{size.width()} * BandBytesPerColumn + BandWorkingBytes;
    }
    return std::int64_t{size.width()} * size.height() * FitBytesPerPixel;
}

std::int64_t chartFileBytes(const RunSettings& settings) {
    if (settings.outDirectory.isEmpty() || settings.format != ChartFormatChoice::Png) {
        return 0;
    }
    const QSizeF points = chart::PagePoints(chart::ChartPageSize(chart::PaperChoice::Local));
    const double pixelsPerPoint = chart::DefaultDpi / 72.0;
    return static_cast<std::int64_t>(points.width() * pixelsPerPoint) *
               static_cast<std::int64_t>(points.height() * pixelsPerPoint) * PageBytesPerPixel +
           PageWorkingBytes;
}

// The most threads that draw one picture's chart files: the job's share of the cores, and
// no more than the memory budget lets draw at once anyway.
constexpr std::size_t MostChartThreads = 8;
std::size_t jobThreads(const JobContext& context) {
    if (context.threadsPerJob > 0) {
        return static_cast<std::size_t>(context.threadsPerJob);
    }
    const auto cores = static_cast<std::size_t>(std::max(1U, std::thread::hardware_concurrency()));
    const auto jobs = static_cast<std::size_t>(std::max(context.settings->jobs, 1));
    return std::max<std::size_t>(cores / jobs, 1);
}

// The fitted 32 x 32 picture and the size of the file's picture, or the failure. The
// decoded picture is held only in here, against the memory budget.
struct FittedPicture {
    QImage fitted;
    QSize size;
    std::optional<PictureOutcome> failure;
    QString warning;
};

FittedPicture loadAndFit(const PictureTask& task, const JobContext& context) {
    const RunSettings& settings = *context.settings;
    const picture::PictureFileAccess file(task.path);
    // The fit's decoders read a picture in bands where they can; --fit none loads it whole.
    const MemoryBudget::Share share(context.memory,
                                    decodingBytes(file.Path(), settings.fit == FitChoice::None
                                                                   ? Decoding::Whole
                                                                   : Decoding::ForFit));
    const SourcePicture loaded = LoadPicture(file.Path(), settings.fit, context.backColor);
    if (!loaded.loaded()) {
        PictureOutcome outcome;
        outcome.failed = true;
        outcome.json = LoadFailureJsonLine(task.path, loaded);
        outcome.errorLine = LoadFailureLine(task.path, loaded);
        return {{}, {}, std::move(outcome), {}};
    }
    return {FitSourcePicture(loaded.picture, settings.fit, context.backColor),
            loaded.size,
            {},
            PictureWarning(loaded)};
}

} // namespace

std::optional<QString> TakenOutputName(const PictureTask& task, const QString& path) {
    if (task.mayReplace || !QFileInfo::exists(path)) {
        return std::nullopt;
    }
    return QStringLiteral("\"%1\" was not written: a file of that name is there already, and "
                          "the journal does not know it as made from this picture; --overwrite "
                          "replaces it.")
        .arg(path);
}

std::int64_t ChartPageBytes(const RunSettings& settings) {
    return chartFileBytes(settings);
}

std::int64_t PictureDecodingBytes(const QString& path) {
    return decodingBytes(path, Decoding::Whole);
}

std::int64_t FitDecodingBytes(const QString& path) {
    return decodingBytes(path, Decoding::ForFit);
}

std::vector<int> ChartedPaletteNumbers(const RunSettings& settings, int best) {
    switch (settings.charted) {
    case ChartedPalettes::Best:
        return {best};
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

PictureOutcome FailedPicture(const QString& path, const QString& reason) {
    PictureOutcome outcome;
    outcome.failed = true;
    outcome.json = FailureJsonLine(path, reason);
    outcome.errorLine =
        QStringLiteral("could not chart %1: %2.").arg(QDir::toNativeSeparators(path), reason);
    return outcome;
}

PictureOutcome ChartOnePicture(const PictureTask& task, const JobContext& context) {
    const RunSettings& settings = *context.settings;
    if (job::IsProjectPath(task.path)) {
        // A project holds one chart's job; charting it as a mosaic would chart something the
        // project does not hold, so it fails with the reason rather than pass unnoticed.
        if (settings.tileColumns > 0) {
            return FailedPicture(task.path,
                                 QStringLiteral("--tiles makes mosaics of pictures, and a project "
                                                "is charted as it was saved; give its picture "
                                                "instead"));
        }
        return ChartOneProject(task, context);
    }
    if (settings.tileColumns > 0) {
        return ChartOneMosaic(task, context);
    }
    FittedPicture picture = loadAndFit(task, context);
    if (picture.failure) {
        return std::move(*picture.failure);
    }
    const QImage fitted = AdjustSourcePicture(picture.fitted, settings.adjustments);
    const SourcePixels source = sourcePixels(fitted);

    PictureResult result;
    result.file = task.path;
    result.size = picture.size;
    result.warning = picture.warning;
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
    result.bestByScore = BestByScore(*result.measures);

    if (!settings.projectDirectory.isEmpty()) {
        const QString path = ProjectFilePath(settings, task);
        const std::optional<QString> taken = TakenOutputName(task, path);
        const QString problem =
            taken ? *taken
                  : job::WriteProjectFile(path, job::ProjectBytes(ProjectOfPicture(
                                                    task.path, picture.size, settings.fit, source,
                                                    context.palettes, result, settings.seed)));
        if (problem.isEmpty()) {
            result.projectFile = path;
        } else {
            result.error = problem;
        }
    }
    return FinishPicture(task, context, context.palettes, QFileInfo(task.path).fileName(),
                         std::move(result));
}

PictureOutcome FinishPicture(const PictureTask& task, const JobContext& context,
                             const palette::PaletteTable& palettes, const QString& pictureName,
                             PictureResult result) {
    const RunSettings& settings = *context.settings;
    PictureOutcome outcome;
    const bool wantsFiles = !settings.outDirectory.isEmpty();
    const std::vector<int> charted = chartedPalettes(settings, result);
    result.charts.resize(charted.size());
    std::vector<QString> chartErrors(charted.size());
    const auto chartOne = [&](std::size_t index) {
        const int p = charted[index];
        ChartFileRequest request;
        if (wantsFiles) {
            request.path = chartFilePath(settings, task, p);
            request.format = settings.format;
            request.marks = settings.marks;
        }
        // A link at a chart's name would have the chart written wherever it points, perhaps
        // over a file of someone else's; such a chart is refused, and the link left alone.
        const bool linked = wantsFiles && QFileInfo(request.path).isSymLink();
        const std::optional<QString> taken =
            wantsFiles && !linked ? TakenOutputName(task, request.path) : std::nullopt;
        // Under a limit on the address space a page larger than all the limit leaves is not
        // begun: the libraries that draw it would run out of room halfway.
        const bool roomless = wantsFiles && !linked && !taken && context.addressSpaceLimited &&
                              context.memory != nullptr &&
                              !context.memory->Holds(chartFileBytes(settings));
        const bool writes = wantsFiles && !linked && !taken && !roomless;
        // No summary when the chart could not be made at all.
        std::optional<ChartSummary> summary;
        bool written = false;
        QString writeError;
        try {
            const MemoryBudget::Share share(context.memory, writes ? chartFileBytes(settings) : 0);
            ChartOutcome outcome =
                ChartPalette(palettes, result.mapping.ColorChoice, p, result.mappingName,
                             pictureName, writes ? &request : nullptr);
            summary = std::move(outcome.summary);
            written = writes && outcome.file.has_value();
            if (!outcome.file) {
                writeError = std::move(outcome.file).error();
            }
        } catch (const std::bad_alloc&) {
            writeError = QStringLiteral("The chart of palette %1 could not be made: "
                                        "there is not enough memory for it.")
                             .arg(p);
        } catch (const std::exception& error) {
            writeError = QStringLiteral("The chart of palette %1 could not be made: %2.")
                             .arg(p)
                             .arg(QString::fromLocal8Bit(error.what()));
        }
        if (roomless) {
            writeError = QStringLiteral("The chart could not be saved as \"%1\": there is not "
                                        "enough memory for a page at %2 dpi.")
                             .arg(request.path)
                             .arg(chart::DefaultDpi);
        }
        if (linked) {
            writeError = QStringLiteral("The chart was not saved as \"%1\": it is a symbolic link, "
                                        "which tessarine-chart never writes through.")
                             .arg(request.path);
        } else if (taken) {
            writeError = *taken;
        }
        ChartResult& chart = result.charts[index];
        chart = ChartResult{p, std::move(summary), {}};
        if (wantsFiles && written) {
            chart.chartFile = request.path;
        } else if (wantsFiles || !writeError.isEmpty()) {
            chartErrors[index] = writeError;
        }
    };
    // Chart files of several palettes are drawn on a few threads of the picture's own, each
    // against the memory budget, where the batch leaves cores free; the charts keep their
    // order whichever finishes first. The threads end with the picture, so that what Qt
    // keeps for each thread that paints (its font caches) goes with them.
    const std::size_t threadsInAll = jobThreads(context);
    const std::size_t helpers =
        wantsFiles
            ? std::clamp<std::size_t>(std::min(charted.size(), threadsInAll), 1, MostChartThreads)
            : std::size_t{1};
    // Each thread that draws pages fills and compresses them on its part of the job's share.
    const int pageThreads = static_cast<int>(std::max<std::size_t>(threadsInAll / helpers, 1));
    std::atomic<std::size_t> nextChart = 0;
    const auto chartSome = [&] {
        const chart::PageThreadLimit limit(pageThreads);
        for (std::size_t index = nextChart++; index < charted.size(); index = nextChart++) {
            chartOne(index);
        }
    };
    {
        // The picture's pages follow one another on the same threads, in memory that the
        // last page left.
        std::optional<chart::PageMemoryReuse> reuse;
        if (!context.addressSpaceLimited) {
            reuse.emplace();
        }
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < helpers; ++i) {
            try {
                threads.emplace_back(chartSome);
            } catch (const std::system_error&) {
                break; // fewer helpers: this thread takes a larger share
            }
        }
        chartSome();
    }
    QStringList writeErrors;
    if (!result.error.isEmpty()) {
        writeErrors.append(result.error);
    }
    for (const QString& error : chartErrors) {
        if (!error.isEmpty()) {
            writeErrors.append(error);
        }
    }
    if (!writeErrors.isEmpty()) {
        // The mapping and the files that were written still count; the picture as a whole
        // failed, so the run ends with status 1.
        result.error = writeErrors.join(QLatin1Char(' '));
        outcome.failed = true;
        outcome.errorLine =
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(task.path), result.error);
    }
    outcome.json = PictureJsonLine(result);
    return outcome;
}

} // namespace tessarine::cli
