#pragma once

#include <cstdint>

#include <QString>

#include "cli/PictureJob.h"
#include "cli/ResultJson.h"
#include "job/qt/ProjectFile.h"

namespace tessarine::cli {

// Charts a `.tessarine` project as the main window shows it: its palettes, its mapping and
// its hand edits, unless the settings ask for a new mapping of its source picture.
PictureOutcome ChartOneProject(const PictureTask& task, const JobContext& context);

// The project of a picture charted from the command line: its source, the original file,
// the fit, the palettes and the mapping, with the default chart settings and no edits.
job::Project ProjectOfPicture(const QString& path, QSize originalSize, FitChoice fit,
                              const palette::SourcePixels& source,
                              const palette::PaletteTable& palettes, const PictureResult& result,
                              std::uint64_t seed);

// Where --save-project puts the project of a picture: <folder>/<chartStem>.tessarine.
QString ProjectFilePath(const RunSettings& settings, const PictureTask& task);

} // namespace tessarine::cli
