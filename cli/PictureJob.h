#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QRgb>
#include <QString>

#include "cli/CommandLine.h"
#include "cli/ResultJson.h"
#include "palette/PaletteTable.h"

namespace tessarine::cli {

// One picture of the run: where it is, and the start of its chart files' names.
struct PictureTask {
    QString path;
    // The chart file of palette p is <chartStem>-p<pp>.<format> in the out folder.
    QString chartStem;
    // Whether a file already at one of the picture's output names may be replaced: the
    // journal knows it as made from this picture, or --overwrite says so.
    bool mayReplace = true;
};

// Why the picture's output at path is not written, or nothing: a file that is there already
// and may not be replaced.
std::optional<QString> TakenOutputName(const PictureTask& task, const QString& path);

// What became of one picture: its JSON object on one line (with the line end), and when it
// failed, the line for the error stream.
struct PictureOutcome {
    QByteArray json;
    bool failed = false;
    QString errorLine;
};

class MemoryBudget;

// Everything the jobs share, read only while they run.
struct JobContext {
    const RunSettings* settings = nullptr;
    palette::PaletteTable palettes;
    QRgb backColor = 0;
    // The budget that a job's decoded picture and rasterised pages are held against; none
    // for a job that runs alone.
    MemoryBudget* memory = nullptr;
    // The threads a job may work on in all, its own included, for its charts' pages; 0 for
    // a job that runs alone, which takes the cores that --jobs leaves it.
    int threadsPerJob = 0;
    // The bytes of the budget that a batch makes when it is given none.
    std::int64_t memoryBytes = std::int64_t{200} << 20;
    // Under a limit on the address space no buffer larger than the whole budget is made,
    // and no page's memory is kept for the next.
    bool addressSpaceLimited = false;
};

// Loads, fits and maps one picture onto all sixteen palettes, ranks them, charts the
// palettes asked for and writes their files. Depends on nothing but its arguments, so
// any number of these may run at once.
// A project file (`.tessarine`) is charted as its windows show it instead.
PictureOutcome ChartOnePicture(const PictureTask& task, const JobContext& context);

// What drawing one chart file holds in memory while it is made, for the budget; 0 for charts
// that hold no page (vector formats, or no files at all).
std::int64_t ChartPageBytes(const RunSettings& settings);

// What decoding the picture at path whole holds in memory, for the budget.
std::int64_t PictureDecodingBytes(const QString& path);
// What decoding it for a single chart's fit holds: far less for a picture that the fit's
// decoders read in bands (see ReadPictureHeader).
std::int64_t FitDecodingBytes(const QString& path);

// The end of either: charts the palettes asked for from the result's colour numbers over
// the palette table, writes their files, and makes the picture's JSON line. An error the
// result already holds (a project not written) fails the picture too.
PictureOutcome FinishPicture(const PictureTask& task, const JobContext& context,
                             const palette::PaletteTable& palettes, const QString& pictureName,
                             PictureResult result);

// The palettes whose charts are made, from --palette: `best` for "best", or one, or all.
std::vector<int> ChartedPaletteNumbers(const RunSettings& settings, int best);

// The outcome of a picture whose job broke off for a reason of its own (memory ran out).
PictureOutcome FailedPicture(const QString& path, const QString& reason);

} // namespace tessarine::cli
