/*
 * Moves palettes between the program and palette files, through dialogs or straight from a path.
 * Each command has two layers: one asks for a file name and passes it on, the other does the work
 * on a given path, so checks and messages are the same either way. The format of an export is
 * taken from the ending of the name. Imports leave the caller's table as it is and return a new
 * one with the name of the step, which the caller has to apply. Cancelling is silent, while a
 * failure is told in a message box before the function returns false or nothing.
 */
#include "app/PaletteFileCommands.h"

#include <algorithm>
#include <span>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "palette/PaletteFiles.h"

namespace tessarine {

namespace {

// 16 palettes of 15 colours make 240. Import tells a whole table from a single palette by this
// count, and it is also the fixed length of the span that builds the table.
constexpr int TableColors = palette::PaletteCount * palette::ColorsPerPalette;

// One filter per format, the first of them the format a name without a known ending gets.
QString saveFilters() {
    return QObject::tr("GIMP palette (*.gpl);;Hex codes (*.hex);;JASC palette (*.pal);;"
                       "Adobe swatch exchange (*.ase);;JSON (*.json)");
}

// The combined entry stands first, so the dialog starts with every known kind of palette file
// listed.
QString openFilters() {
    return QObject::tr("Palette files (*.gpl *.hex *.pal *.ase *.json);;") + saveFilters() +
           QObject::tr(";;All files (*)");
}

void tell(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QObject::tr("Tessarine"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("msgPaletteFile"));
    // File names go into these messages, so plain text keeps a name that looks like markup from
    // being rendered as such.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The suffix of the chosen filter, for a name typed without one.
QString suffixOfFilter(const QString& filter) {
    // Takes the text from the dot up to the closing bracket: in "JSON (*.json)" the star is at 6
    // and the bracket at 12, so 5 characters from position 7 give ".json". An empty filter has no
    // star and falls back to ".gpl".
    const qsizetype star = filter.indexOf(QLatin1String("*."));
    return star < 0 ? QStringLiteral(".gpl") : filter.mid(star + 1, filter.indexOf(')') - star - 1);
}

} // namespace

bool ExportPalettes(QWidget* parent, const palette::PaletteTable& table) {
    QString filter;
    QString path =
        QFileDialog::getSaveFileName(parent, QObject::tr("Export Palettes"),
                                     QStringLiteral("tessarine.gpl"), saveFilters(), &filter);
    if (path.isEmpty()) {
        return false;
    }
    // An unknown ending is kept and the suffix added after it: "warm.tones" with the JSON filter
    // becomes "warm.tones.json". A known ending wins over the chosen filter.
    if (!palette::PaletteFileFormatOf(QFileInfo(path).fileName().toStdString())) {
        path += suffixOfFilter(filter);
    }
    return ExportPalettesTo(parent, table, path);
}

bool ExportPalettesTo(QWidget* parent, const palette::PaletteTable& table, const QString& path) {
    // The format is worked out again here because a caller may pass a path that never went through
    // the dialog.
    const std::optional<palette::PaletteFileFormat> format =
        palette::PaletteFileFormatOf(QFileInfo(path).fileName().toStdString());
    if (!format) {
        tell(parent, QObject::tr("%1 was not written: the name must end in .gpl, .hex, .pal, "
                                 ".ase or .json.")
                         .arg(QFileInfo(path).fileName()));
        return false;
    }
    // Written whole or not at all: a file of the name stays as it was until the new one
    // is complete and on the disk, and a full disk is said as the system says it.
    if (const auto written =
            palette::WritePaletteFile(QFile::encodeName(path).toStdString(), table, *format);
        !written) {
        tell(parent, QObject::tr("%1 could not be written: %2.")
                         .arg(QFileInfo(path).fileName(), QString::fromStdString(written.error())));
        return false;
    }
    return true;
}

std::optional<ImportedPalettes>
ImportPalettes(QWidget* parent, const palette::PaletteTable& current, int suggestedPalette) {
    const QString path = QFileDialog::getOpenFileName(parent, QObject::tr("Import Palettes"),
                                                      QString(), openFilters());
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return ImportPalettesFrom(parent, current, path, suggestedPalette);
}

std::optional<ImportedPalettes> ImportPalettesFrom(QWidget* parent,
                                                   const palette::PaletteTable& current,
                                                   const QString& path, int suggestedPalette) {
    const QString name = QFileInfo(path).fileName();
    const palette::PaletteFileColors read = palette::ReadPaletteFile(
        QFile::encodeName(path).toStdString(), palette::AcceptedColors::TableOrPalette);
    // The problem must be looked at before the colours, since everything below relies on a
    // complete read.
    if (read.problem) {
        tell(parent, QString::fromStdString(
                         palette::DescribePaletteFileProblem(name.toStdString(), *read.problem)) +
                         QObject::tr("\n\nThe palettes have not changed."));
        return std::nullopt;
    }
    // The span has a fixed length of 240, so it may only be made once the count is known to match.
    // Any other count is taken as one palette further down, which relies on the reader having
    // returned at least 15 colours.
    if (read.colors.size() == static_cast<std::size_t>(TableColors)) {
        return ImportedPalettes{palette::TableFromColors(std::span<const RGBValue, TableColors>(
                                    read.colors.data(), TableColors)),
                                QObject::tr("Import Palettes")};
    }
    QStringList choices;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        choices << QObject::tr("Palette %1").arg(p);
    }
    bool chosen = false;
    // The suggestion is brought into 1..16 and then turned into a list index: 0 gives index 0, 20
    // gives index 15. The list is not editable, so the answer is one of the choices.
    const QString choice = QInputDialog::getItem(
        parent, QObject::tr("Import Palette"),
        QObject::tr("%1 holds one palette of 15 colours. Which palette does it replace?").arg(name),
        choices, std::clamp(suggestedPalette, 1, palette::PaletteCount) - 1, false, &chosen);
    // The returned text can't show a cancel, because the dialog then still gives back the initial
    // item; only the flag tells.
    if (!chosen) {
        return std::nullopt;
    }
    // The number comes from the position in the list, not from the label, which may be translated:
    // index 2 is palette 3.
    const int palette = static_cast<int>(choices.indexOf(choice)) + 1;
    return ImportedPalettes{
        palette::WithPalette(current, palette,
                             std::span<const RGBValue, palette::ColorsPerPalette>(
                                 read.colors.data(), palette::ColorsPerPalette)),
        QObject::tr("Import Palette %1").arg(palette)};
}

} // namespace tessarine
