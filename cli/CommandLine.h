#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "cli/CoreAdapter.h"
#include "cli/PictureList.h"

namespace tessarine::cli {

// Which palettes get a chart (their colour numbers in the JSON, and a file with --out).
enum class ChartedPalettes { Best, All, One };

// Everything one run of tessarine-chart was asked to do.
struct RunSettings {
    FitChoice fit = FitChoice::Fill;
    MethodChoice method = MethodChoice::Closest;
    MetricChoice metric = MetricChoice::Rgb;
    // Every picture's speckled mapping draws from a generator of its own seeded with this,
    // so a picture's result does not depend on the other pictures or on the threads.
    std::uint64_t seed = 0;
    ChartedPalettes charted = ChartedPalettes::Best;
    int chartedPalette = 0; // 1..16 for ChartedPalettes::One
    QString outDirectory;   // empty: no chart files
    // Where --save-project writes one project per picture; empty: none.
    QString projectDirectory;
    // A project is charted with its own mapping and edits unless this asks for a new
    // mapping of its picture by the method and metric given.
    bool remap = false;
    ChartFormatChoice format = ChartFormatChoice::Png;
    CellMarkChoice marks = CellMarkChoice::Numbers;
    PictureAdjustments adjustments;
    // Every chart tidied with this budget in CIEDE2000; none: charts as mapped.
    std::optional<double> tidyBudget;
    // A mosaic of tileColumns x tileRows charts of 32 x 32 each; 0 for a single chart.
    int tileColumns = 0;
    int tileRows = 0;
    TilePaletteChoice tilePalette = TilePaletteChoice::Each;
    int jobs = 1;
    bool quiet = false;
    // A palette file whose table replaces the built-in one, and a file to write the table
    // in use to; empty when not given.
    QString palettesFile;
    QString writePalettesFile;
    bool verbose = false; // Qt's and the libraries' own notes on the error stream
    // May be empty when the run only writes the palettes. The pictures of the arguments,
    // then those of the lists, once the lists are read (ReadPictureLists).
    QStringList pictures;
    // Files that list more pictures ("-": standard input), read after the arguments.
    QStringList pictureLists;
    ListSeparator listSeparator = ListSeparator::LineEnd;
    // With shareCount above 0 the run does only the pictures of share shareIndex of
    // shareCount (see ShareOf).
    std::uint64_t shareIndex = 0;
    std::uint64_t shareCount = 0;
    // An output whose name is taken by an output of another picture, or of none that the
    // journal knows, is refused unless this is set.
    bool overwrite = false;
    // A picture whose outputs are all in place, made with the same options, is not done
    // again: its line comes from the journal.
    bool skipExisting = false;
};

struct ParsedCommandLine {
    enum class Outcome { Run, Help, Version, UsageError };
    Outcome outcome = Outcome::UsageError;
    RunSettings settings;
    // The help or version text for Help and Version, the reason for UsageError.
    QString text;
};

// The number of --palette, --jobs and --seed, which all take the same spelling: ASCII
// digits only, no sign, no spaces, at most 2^64 - 1. Nothing for any other text.
std::optional<std::uint64_t> WholeNumber(const QString& text);

// Reads the program's arguments (the program name first). A seed that is not given is
// drawn once from the clock.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

// Adds the pictures of settings.pictureLists to settings.pictures and keeps only those of
// the share asked for. A list that cannot be read is a failure with its reason.
platform::Expected<void, QString> ReadPictureLists(RunSettings& settings);

} // namespace tessarine::cli
