#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "cli/CoreAdapter.h"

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
    // May be empty when the run only writes the palettes.
    QStringList pictures;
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

} // namespace tessarine::cli
