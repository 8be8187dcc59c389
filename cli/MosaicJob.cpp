/*
 * Charts one picture as a mosaic of tiles and describes the result in one line of JSON. The
 * picture is loaded and brought to the size of the whole mosaic, adjusted, and handed to the core
 * as a plain grid of pixels to be cut into tiles and mapped. Each tile then gets an object with
 * its place, palette and scores. With an output directory given, PNG and SVG charts are written
 * tile by tile inside the loop, a PDF once after it.
 */
#include "cli/MosaicJob.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "chart/Mosaic.h"
#include "chart/qt/MosaicPages.h"
#include "cli/CoreAdapter.h"
#include "cli/MemoryBudget.h"
#include "cli/ResultJson.h"
#include "picture/qt/FileNames.h"
#include "picture/qt/PictureFit.h"

namespace tessarine::cli {

namespace {

// The fields of a picture's object that a mosaic keeps per tile.
const QStringList TileFields{QStringLiteral("palettes"), QStringLiteral("best"),
                             QStringLiteral("sentence"), QStringLiteral("charts")};

// The compact form has no line breaks and those inside strings are escaped, so the newline added
// here is the only one.
QByteArray oneLine(const QJsonObject& object) {
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line.append('\n');
    return line;
}

// Scan lines are read as QRgb, so the image must have 32 bits a pixel. Copying row by row leaves
// out whatever the image may keep between rows.
picture::PixelGrid gridOf(const QImage& image) {
    picture::PixelGrid grid;
    grid.width = image.width();
    grid.height = image.height();
    grid.pixels.reserve(static_cast<std::size_t>(grid.width) *
                        static_cast<std::size_t>(grid.height));
    for (int y = 0; y < grid.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        grid.pixels.insert(grid.pixels.end(), line, line + grid.width);
    }
    return grid;
}

// The whole picture the tiles are cut from, 32W x 32H.
std::optional<QImage> mosaicPicture(const QString& taskPath, const JobContext& context,
                                    SourcePicture& loaded) {
    const RunSettings& settings = *context.settings;
    const QRgb backColor = context.backColor;
    // The file by its name's bytes, and the decoded picture held against the memory budget,
    // as for a single chart.
    const picture::PictureFileAccess file(taskPath);
    const QString path = file.Path();
    // The share lasts until the function returns, so it covers the fitting as well as the
    // decoding.
    const MemoryBudget::Share share(context.memory, PictureDecodingBytes(path));
    // 3 x 2 tiles make a box of 96 x 64.
    const QSize box(settings.tileColumns * chart::TileSide, settings.tileRows * chart::TileSide);
    if (settings.fit == FitChoice::None) {
        loaded = SourcePicture::LoadTopLeft(path, box);
        // The caller keeps loaded and words the failure from it.
        if (!loaded.loaded()) {
            return std::nullopt;
        }
        return picture::TopLeftPicture(loaded.picture, backColor, box);
    }
    loaded = picture::LoadForFit(path);
    if (!loaded.loaded()) {
        return std::nullopt;
    }
    return picture::FitPictureToBox(loaded.picture, FitModeOf(settings.fit), backColor, box);
}

chart::ChartFileOptions fileOptions(const RunSettings& settings) {
    chart::ChartFileOptions options;
    options.format = settings.format == ChartFormatChoice::Svg   ? chart::ChartFormat::Svg
                     : settings.format == ChartFormatChoice::Pdf ? chart::ChartFormat::Pdf
                                                                 : chart::ChartFormat::Png;
    switch (settings.marks) {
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
    return options;
}

} // namespace

// Sets outcome.failed both when the picture does not load and when a chart file is not written. In
// the first case the JSON is just the failure line; in the second it still describes the whole
// mosaic, with the errors added.
PictureOutcome ChartOneMosaic(const PictureTask& task, const JobContext& context) {
    const RunSettings& settings = *context.settings;
    PictureOutcome outcome;
    SourcePicture loaded;
    const std::optional<QImage> whole = mosaicPicture(task.path, context, loaded);
    if (!whole) {
        outcome.failed = true;
        outcome.json = LoadFailureJsonLine(task.path, loaded);
        outcome.errorLine = LoadFailureLine(task.path, loaded);
        return outcome;
    }

    const chart::MosaicSize size{settings.tileColumns, settings.tileRows};
    const chart::TilePaletteRule rule = settings.tilePalette == TilePaletteChoice::Same
                                            ? chart::TilePaletteRule::Same
                                            : chart::TilePaletteRule::Each;
    // Brightness, contrast, saturation and gamma as for a single picture, over the whole.
    const QImage adjusted = AdjustSourcePicture(*whole, settings.adjustments);
    const chart::Mosaic mosaic =
        chart::MakeMosaic(context.palettes, gridOf(adjusted), size,
                          MappingRequestOf(settings.method, settings.metric, settings.seed), rule);
    const std::string mappingName = MappingName(settings.method, settings.metric, settings.seed);
    const QString pictureName = QFileInfo(task.path).fileName();
    // Its tiles must stand in the order of mosaic.tiles: the loop below takes both by one index.
    const chart::MosaicDesign design =
        chart::MakeMosaicDesign(context.palettes, mosaic, mappingName, pictureName.toStdString());
    const bool wantsFiles = !settings.outDirectory.isEmpty();
    const chart::ChartFileOptions options = fileOptions(settings);
    QStringList writeErrors;

    QJsonArray tiles;
    for (std::size_t index = 0; index < mosaic.tiles.size(); ++index) {
        const chart::MosaicTile& tile = mosaic.tiles[index];
        PictureResult result;
        result.mapping = tile.mapping;
        result.best = tile.best;
        // The tile's scores, which chose its palette, are the figures the JSON gives.
        std::array<PaletteMeasures, palette::PaletteCount> measures{};
        for (std::size_t p = 0; p < measures.size(); ++p) {
            measures[p] = {.score = tile.scores[p].score,
                           .meanDeltaE = tile.scores[p].meanDeltaE,
                           .switches = tile.scores[p].switches,
                           .isolatedCells = tile.scores[p].isolatedCells};
        }
        result.measures = measures;
        // A tile's best chart is in the palette the rule chose: that is the mosaic.
        for (const int p : ChartedPaletteNumbers(settings, tile.palette)) {
            // No file is asked for here: the call gives the counts and the copying order, while
            // chart files are written from the design.
            ChartOutcome charted = ChartPalette(context.palettes, tile.mapping.ColorChoice, p,
                                                mappingName, pictureName, nullptr);
            result.charts.push_back(ChartResult{p, std::move(charted.summary), {}});
        }
        // PictureJson builds a whole picture's object. The picture's own details are left at their
        // defaults in result and are not copied below, so the tiles do not repeat them.
        const QJsonObject full = PictureJson(result);
        QJsonObject entry{{QStringLiteral("column"), tile.column},
                          {QStringLiteral("row"), tile.row},
                          {QStringLiteral("palette"), tile.palette}};
        for (const QString& field : TileFields) {
            // A field that PictureJson left out reads as undefined, and inserting undefined into a
            // QJsonObject adds nothing, so it stays absent here too.
            entry.insert(field, full.value(field));
        }
        // A PDF holds the tiles together in one file, so it waits until after the loop.
        if (wantsFiles && options.format != chart::ChartFormat::Pdf) {
            const QString path = QDir(settings.outDirectory)
                                     .filePath(chart::TileFileName(task.chartStem, tile.column,
                                                                   tile.row, options.format));
            // A taken name costs this tile its file and adds an error; the loop goes on with the
            // next tile.
            if (const std::optional<QString> taken = TakenOutputName(task, path)) {
                writeErrors.append(*taken);
            } else if (const auto written =
                           chart::WriteChartFile(design.tiles[index], path, options)) {
                // Set only after the write succeeded, so chartFile does not name a file that was
                // refused or failed.
                entry.insert(QStringLiteral("chartFile"), path);
            } else {
                writeErrors.append(written.error());
            }
        }
        tiles.append(entry);
    }

    // A second use of PictureJson, now for the picture as a whole. Scores, best palettes and
    // charts are left unset, since they belong to the tiles.
    PictureResult described;
    described.file = task.path;
    described.size = loaded.size;
    described.fit = settings.fit;
    described.method = settings.method;
    described.metric = settings.metric;
    if (settings.method == MethodChoice::Speckle) {
        // The mapping request carries the seed for any method, but it is reported for the speckled
        // one alone, whose random draws depend on it.
        described.seed = settings.seed;
    }
    described.mappingName = mappingName;
    described.adjustments = settings.adjustments;
    QJsonObject object = PictureJson(described);
    for (const QString& field : TileFields) {
        // Anything PictureJson wrote for these fields comes from unset values and would read as if
        // it described the whole mosaic.
        object.remove(field);
    }
    object.insert(QStringLiteral("columns"), size.columns);
    object.insert(QStringLiteral("rows"), size.rows);
    object.insert(QStringLiteral("tilePalette"), TilePaletteName(settings.tilePalette));
    object.insert(QStringLiteral("tiles"), tiles);
    if (wantsFiles && options.format == chart::ChartFormat::Pdf) {
        // A chartStem of "cat" gives cat-tiles.pdf in the output directory.
        const QString path = QDir(settings.outDirectory)
                                 .filePath(QStringLiteral("%1-tiles.pdf").arg(task.chartStem));
        if (const std::optional<QString> taken = TakenOutputName(task, path)) {
            writeErrors.append(*taken);
        } else if (const auto written = chart::WriteMosaicPdf(design, path, options.marks,
                                                              chart::PaperChoice::Local)) {
            object.insert(QStringLiteral("chartFile"), path);
        } else {
            writeErrors.append(written.error());
        }
    }
    if (!writeErrors.isEmpty()) {
        const QString error = writeErrors.join(QLatin1Char(' '));
        // Several errors share one string, joined by spaces. Tiles whose files were written keep
        // their chartFile.
        object.insert(QStringLiteral("error"), error);
        outcome.failed = true;
        outcome.errorLine =
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(task.path), error);
    }
    outcome.json = oneLine(object);
    return outcome;
}

} // namespace tessarine::cli
