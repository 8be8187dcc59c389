#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

#include "job/qt/JobSession.h"
#include "palette/PaletteTable.h"
#include "platform/ColorValue.h"

class QPushButton;
class QTableWidget;

namespace tessarine {

// "Palettes": the sixteen palettes of the job, one row each, their fifteen colours as
// cells that show the colour and its hex code under the colour's number. A double-click on
// a cell (or Return, or "Change Colour...") changes that colour through the colour dialog;
// "Import Palettes..." and "Export Palettes..." read and write palette files; "Restore
// Built-in Palettes" brings back the sixteen palettes Tessarine comes with.
//
// The window shows the job's table as it changes, by any window or by undo, and changes it
// only through the owner's replace step, which makes each change one undoable command.
class PalettesWindow final : public QWidget {
    Q_OBJECT

public:
    // Replaces the job's table, as one step named for "Undo <name>"; false when the owner
    // did not (the user kept edits that a new mapping would replace).
    using ReplaceTable =
        std::function<bool(const palette::PaletteTable& table, const QString& name)>;

    PalettesWindow(std::shared_ptr<job::JobSession> session, ReplaceTable replace,
                   QWidget* parent = nullptr);
    ~PalettesWindow() override;

    // The palette 1..16 and colour 1..15 of the current cell.
    [[nodiscard]] int CurrentPalette() const;
    [[nodiscard]] int CurrentColour() const;
    void SetCurrent(int palette, int colour);

    // The window's commands, as its buttons run them. ChangeColour asks the colour dialog
    // for the current cell; SetColour changes it to the given colour without asking.
    void ChangeColour();
    bool SetColour(int palette, int colour, RGBValue value);
    void Import();
    bool ImportFrom(const QString& path);
    void Export();
    void RestoreBuiltIn();

    QTableWidget* tblPalettes = nullptr;
    QPushButton* cmdChangeColour = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void showTable();
    [[nodiscard]] const palette::PaletteTable& table() const;

    std::shared_ptr<job::JobSession> session_;
    ReplaceTable replace_;
    int observer_ = 0;
};

// "#F50207" for red 245, green 2, blue 7.
QString HexCode(RGBValue colour);

} // namespace tessarine
