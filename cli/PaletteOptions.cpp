/*
 * Carries out the two options that exchange the palette table with a file, one replacing the
 * caller's table and the other saving it. Each takes an empty file name as the option not being
 * given, and reports a failure as a message ready to show.
 */
#include "cli/PaletteOptions.h"

#include <span>

#include <QDir>
#include <QFile>

#include "palette/PaletteFiles.h"
#include "picture/qt/FileNames.h"

namespace tessarine::cli {

namespace {

constexpr int TableColors = palette::PaletteCount * palette::ColorsPerPalette;

// For messages only; files are opened by the name as given.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

platform::Expected<void, QString> ReadPalettesOption(const RunSettings& settings,
                                                     palette::PaletteTable& palettes) {
    if (!settings.palettesFile.isEmpty()) {
        const palette::PaletteFileColors read = palette::ReadPaletteFile(
            QFile::encodeName(settings.palettesFile).toStdString(), palette::AcceptedColors::Table);
        // Returning here, before the assignment below, is what leaves the caller's table as it was
        // when the file has a problem.
        if (read.problem) {
            return platform::Unexpected(QString::fromStdString(palette::DescribePaletteFileProblem(
                shown(settings.palettesFile).toStdString(), *read.problem)));
        }
        // The span has a fixed length, so the reader must have delivered at least TableColors
        // colours whenever it reports no problem.
        palettes = palette::TableFromColors(
            std::span<const RGBValue, TableColors>(read.colors.data(), TableColors));
    }
    return {};
}

platform::Expected<void, QString> WritePalettesOption(const RunSettings& settings,
                                                      const palette::PaletteTable& palettes) {
    if (!settings.writePalettesFile.isEmpty()) {
        // The format is settled from the name before anything is written, so an unknown ending
        // fails without touching the disk.
        const std::optional<palette::PaletteFileFormat> format =
            palette::PaletteFileFormatOf(settings.writePalettesFile.toStdString());
        if (!format) {
            return platform::Unexpected(
                QStringLiteral("%1: the name must end in .gpl, .hex, .pal, .ase or .json.")
                    .arg(shown(settings.writePalettesFile)));
        }
        // Written whole or not at all: an old file of the name stays until the new one is
        // complete.
        if (const auto written = palette::WritePaletteFile(
                picture::BytesFromName(settings.writePalettesFile).toStdString(), palettes,
                *format);
            !written) {
            return platform::Unexpected(QStringLiteral("%1 could not be written: %2.")
                                            .arg(shown(settings.writePalettesFile),
                                                 QString::fromLocal8Bit(written.error())));
        }
    }
    return {};
}

} // namespace tessarine::cli
