#pragma once

#include <optional>

#include <QString>

#include "palette/PaletteTable.h"

class QWidget;

namespace tessarine {

// The palette file commands that the main window's right-click menu and the Palettes
// window share: each asks in real dialogs over parent and tells the user in a message box
// why a file cannot be read or written, naming the file, the line and what is wrong.

// "Export Palettes...": asks for a file name (the format follows its ending) and writes
// the table whole. Returns whether a file was written.
bool ExportPalettes(QWidget* parent, const palette::PaletteTable& table);
// Writes the table to path, or tells why not.
bool ExportPalettesTo(QWidget* parent, const palette::PaletteTable& table, const QString& path);

// What an import makes of the table, and the name of that step for "Undo <name>".
struct ImportedPalettes {
    palette::PaletteTable table;
    QString stepName;
};

// "Import Palettes...": asks for a palette file and reads it. A file of 240 colours
// replaces the table; one of 15 replaces one palette, which a question asks for (offering
// suggestedPalette 1..16 first). Empty when the user cancels or the file is refused.
std::optional<ImportedPalettes>
ImportPalettes(QWidget* parent, const palette::PaletteTable& current, int suggestedPalette);
// The same for the file at path.
std::optional<ImportedPalettes> ImportPalettesFrom(QWidget* parent,
                                                   const palette::PaletteTable& current,
                                                   const QString& path, int suggestedPalette);

} // namespace tessarine
