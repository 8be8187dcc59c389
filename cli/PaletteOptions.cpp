/*
 * Carries out the two palette file options around a run's table: one replaces the table from a
 * file, the other saves it. Each returns success at once when its setting is empty, and otherwise
 * turns a problem into a message that names the file in the platform's own path style.
 */
#include "cli/PaletteOptions.h"

#include <span>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "palette/PaletteFiles.h"

namespace tessarine::cli {

namespace {

// 16 palettes of 15 colours: 240.
constexpr int TableColors = palette::PaletteCount * palette::ColorsPerPalette;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

platform::Expected<void, QString> ReadPalettesOption(const RunSettings& settings,
                                                     palette::PaletteTable& palettes) {
    if (!settings.palettesFile.isEmpty()) {
        const palette::PaletteFileColors read = palette::ReadPaletteFile(
            QFile::encodeName(settings.palettesFile).toStdString(), palette::AcceptedColors::Table);
        // This must come before the table is built: the fixed-size span below takes its 240
        // colours from the pointer without checking how many were read.
        if (read.problem) {
            return platform::Unexpected(QString::fromStdString(palette::DescribePaletteFileProblem(
                shown(settings.palettesFile).toStdString(), *read.problem)));
        }
        palettes = palette::TableFromColors(
            std::span<const RGBValue, TableColors>(read.colors.data(), TableColors));
    }
    return {};
}

platform::Expected<void, QString> WritePalettesOption(const RunSettings& settings,
                                                      const palette::PaletteTable& palettes) {
    if (!settings.writePalettesFile.isEmpty()) {
        const std::optional<palette::PaletteFileFormat> format =
            palette::PaletteFileFormatOf(settings.writePalettesFile.toStdString());
        // Settled before the file is opened, so an unknown ending touches nothing on disk.
        if (!format) {
            return platform::Unexpected(
                QStringLiteral("%1: the name must end in .gpl, .hex, .pal, .ase or .json.")
                    .arg(shown(settings.writePalettesFile)));
        }
        const std::string bytes = palette::WritePaletteTable(palettes, *format);
        // Written whole or not at all: an old file of the name stays until the new one is
        // complete.
        QSaveFile file(settings.writePalettesFile);
        // The steps run in this order and stop at the first failure. After a short write the
        // commit is skipped, and QSaveFile drops its temporary file when it is destroyed.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()) ||
            !file.commit()) {
            return platform::Unexpected(
                QStringLiteral("%1 could not be written: %2.")
                    .arg(shown(settings.writePalettesFile), file.errorString()));
        }
    }
    return {};
}

} // namespace tessarine::cli
