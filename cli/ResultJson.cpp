/*
 * Turns the result of a picture, or the reason it failed, into one JSON object on a line of its
 * own, and into a sentence for the error stream. Each public line function opens a JsonWriter,
 * writes its members, with helpers for the nested parts, and finishes through endLine. The
 * functions that return a QJsonObject parse such a line again, so the two forms cannot drift
 * apart. Optional parts of a result appear as missing keys, not as null or zero.
 */
#include "cli/ResultJson.h"

#include <QDir>
#include <QJsonDocument>

#include "cli/JsonWriter.h"

namespace tessarine::cli {

namespace {

// The members of each object are written here in the order of their keys, as the output
// has them, which spares the writer any reordering; a member added anywhere still lands in
// its place.

void writeRows(JsonWriter& json, const palette::ColorChoiceTable& choices, int palette) {
    // Palettes, rows and columns count from 1 in the table, but the arrays count from 0, and the
    // table takes the column before the row. The fifth value of the third inner array is therefore
    // choices(palette, 5, 3).
    json.BeginArray();
    for (int row = 1; row <= SourceSide; ++row) {
        json.BeginArray();
        for (int column = 1; column <= SourceSide; ++column) {
            // The braces refuse a narrowing conversion, so a cell type that might not fit an int
            // would stop the build instead of losing digits.
            json.Value(int{choices(palette, column, row)});
        }
        json.EndArray();
    }
    json.EndArray();
}

// Each run becomes a bare pair of its first and last cell to keep the line short. Step 3 with one
// run from 2 to 5 in row 7 gives {"colour":3,"rows":[{"row":7,"runs":[[2,5]]}]}.
void writeCopyPlan(JsonWriter& json, const std::vector<chart::CopyStep>& plan) {
    json.BeginArray();
    for (const chart::CopyStep& step : plan) {
        json.BeginObject();
        json.Field("colour", step.number);
        json.Key("rows");
        json.BeginArray();
        for (const chart::RowRuns& row : step.rows) {
            json.BeginObject();
            json.Field("row", row.row);
            json.Key("runs");
            json.BeginArray();
            for (const chart::CellRun& run : row.runs) {
                json.BeginArray();
                json.Value(run.first);
                json.Value(run.last);
                json.EndArray();
            }
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

// Takes the key as an argument because both "size" and "claimedSize" have this shape.
void writeSize(JsonWriter& json, std::string_view key, QSize size) {
    json.Key(key);
    json.BeginObject();
    json.Field("height", size.height());
    json.Field("width", size.width());
    json.EndObject();
}

void writePalettes(JsonWriter& json, const PictureResult& result) {
    json.BeginArray();
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        json.BeginObject();
        json.Field("errorTotal", result.mapping.PaletteError(p));
        if (result.measures) {
            // PaletteError is asked with the palette's number, while the plain arrays start at 0:
            // palette 16 is at index 15 here and in tidiedCells.
            const PaletteMeasures& measure = (*result.measures)[static_cast<std::size_t>(p - 1)];
            json.Field("isolatedCells", measure.isolatedCells);
            json.Field("meanDeltaE", measure.meanDeltaE);
            // Written in both branches, so that with measures it stands between "meanDeltaE" and
            // "score", where its key belongs.
            json.Field("palette", p);
            json.Field("score", measure.score);
            json.Field("switches", measure.switches);
        } else {
            json.Field("palette", p);
        }
        // tidiedCells is filled with zeros by default, so only the budget tells "tidied, nothing
        // changed" from "not tidied"; without it the key is left out.
        if (result.tidyBudget) {
            json.Field("tidiedCells", result.tidiedCells[static_cast<std::size_t>(p - 1)]);
        }
        json.EndObject();
    }
    json.EndArray();
}

void writeCharts(JsonWriter& json, const PictureResult& result) {
    json.BeginArray();
    for (const ChartResult& chart : result.charts) {
        json.BeginObject();
        if (!chart.chartFile.isEmpty()) {
            json.Field("chartFile", chart.chartFile);
        }
        // Without a summary, "copyPlan" and "counts" are both missing, but "palette" and "rows"
        // still follow, as the cells come from the mapping and not from the chart.
        if (chart.summary) {
            json.Key("copyPlan");
            writeCopyPlan(json, chart.summary->copyPlan);
            json.Key("counts");
            json.BeginArray();
            for (const int count : chart.summary->counts) {
                json.Value(count);
            }
            json.EndArray();
        }
        json.Field("palette", chart.palette);
        json.Key("rows");
        writeRows(json, result.mapping.ColorChoice, chart.palette);
        json.EndObject();
    }
    json.EndArray();
}

// To be called once the outermost object is closed, since it takes the text as it stands and adds
// only the line end.
QByteArray endLine(JsonWriter& json) {
    QByteArray line = json.Take();
    line.append('\n');
    return line;
}

} // namespace

QByteArray PictureJsonLine(const PictureResult& result) {
    JsonWriter json;
    json.BeginObject();
    json.Key("best");
    json.BeginArray();
    json.Value(result.best.best);
    json.Value(result.best.second);
    json.EndArray();
    json.Key("charts");
    writeCharts(json, result);
    // A chart file that could not be written does not drop the result: "error" then stands beside
    // the full mapping, unlike in the failure lines below, which have no mapping to tell.
    if (!result.error.isEmpty()) {
        json.Field("error", result.error);
    }
    json.Field("file", result.file);
    json.Field("fit", FitName(result.fit));
    json.Field("mapping", result.mappingName);
    json.Field("method", MethodName(result.method));
    json.Field("metric", MetricName(result.metric));
    json.Key("palettes");
    writePalettes(json, result);
    // A seed is a 64-bit number; a JSON number is a double, which holds whole numbers
    // exactly only up to 2^53, so the seed travels as a decimal string.
    if (result.seed) {
        // As a double, 9007199254740993 (2^53 + 1) would be read back as 9007199254740992, and the
        // mapping could not be repeated from it.
        json.Field("seed", QString::number(*result.seed));
    }
    // Written here although its key sorts before "charts", so its place in the output depends on
    // the writer's reordering. The same goes for "tidy" and "adjustments" below.
    if (result.bestByScore) {
        json.Key("bestByScore");
        json.BeginArray();
        json.Value(result.bestByScore->best);
        json.Value(result.bestByScore->second);
        json.EndArray();
    }
    if (result.tidyBudget) {
        json.Field("tidy", *result.tidyBudget);
    }
    // Neutral adjustments are left out, so a missing key means that the picture was mapped
    // unadjusted.
    if (!result.adjustments.IsNeutral()) {
        json.Key("adjustments");
        json.BeginObject();
        json.Field("brightness", result.adjustments.brightness);
        json.Field("contrast", result.adjustments.contrast);
        json.Field("gamma", result.adjustments.gamma);
        json.Field("saturation", result.adjustments.saturation);
        json.EndObject();
    }
    json.Field("sentence", palette::RecommendationSentence(result.best));
    writeSize(json, "size", result.size);
    json.EndObject();
    return endLine(json);
}

QByteArray LoadFailureJsonLine(const QString& file, const SourcePicture& loaded) {
    JsonWriter json;
    json.BeginObject();
    // The size is told only where it is the reason for the failure. A default QSize is -1 by -1
    // and not valid, which keeps an unknown size out of the line.
    if (loaded.problem == PictureProblem::TooLarge && loaded.claimedSize.isValid()) {
        writeSize(json, "claimedSize", loaded.claimedSize);
    }
    json.Field("error", PictureProblemReason(loaded.problem));
    json.Field("file", file);
    json.EndObject();
    return endLine(json);
}

QByteArray FailureJsonLine(const QString& file, const QString& reason) {
    JsonWriter json;
    json.BeginObject();
    json.Field("error", reason);
    json.Field("file", file);
    json.EndObject();
    return endLine(json);
}

QJsonObject PictureJson(const PictureResult& result) {
    // The line end counts as white space to the parser. Values come back as JSON holds them: the
    // seed as a string, numbers as doubles. Text that did not parse would give an empty object.
    return QJsonDocument::fromJson(PictureJsonLine(result)).object();
}

QJsonObject LoadFailureJson(const QString& file, const SourcePicture& loaded) {
    return QJsonDocument::fromJson(LoadFailureJsonLine(file, loaded)).object();
}

QString LoadFailureLine(const QString& file, const SourcePicture& loaded) {
    QString reason = PictureProblemReason(loaded.problem);
    // The same condition as in LoadFailureJsonLine, so both outputs name the size in the same
    // cases; 40000 by 30000 adds " (40000 x 30000 pixels)" to the reason.
    if (loaded.problem == PictureProblem::TooLarge && loaded.claimedSize.isValid()) {
        reason += QStringLiteral(" (%1 x %2 pixels)")
                      .arg(loaded.claimedSize.width())
                      .arg(loaded.claimedSize.height());
    }
    // One arg call with both texts, so that a "%2" in the file's name stays as it is instead of
    // being replaced by the reason.
    return QStringLiteral("could not load %1: this file is %2.")
        .arg(QDir::toNativeSeparators(file), reason);
}

} // namespace tessarine::cli
