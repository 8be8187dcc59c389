// The palettes aspect of the main window: the "Palettes" window and the palette files, from
// the previews' right-click menu. Every change of the table is one step of the job's
// history, and maps the last mapping's source again over the new table.

#include "app/PaletteFileCommands.h"
#include "app/PalettesWindow.h"
#include "app/frmMain.h"
#include "job/JobCommands.h"
#include "palette/Mappings.h"

namespace tessarine {

void frmMain::OpenPalettesWindow(int palette) {
    auto* window = qobject_cast<PalettesWindow*>(palettesWindow_.data());
    if (window == nullptr) {
        // A window of its own, owned by this one, whose changes come back here to become
        // steps of the job.
        window = new PalettesWindow(
            session_,
            [this](const palette::PaletteTable& table, const QString& name) {
                return ReplacePalettes(table, name);
            },
            this);
        palettesWindow_ = window;
    }
    window->SetCurrent(palette, window->CurrentColour());
    window->show();
    window->raise();
    window->activateWindow();
}

void frmMain::ImportPaletteFile(int suggestedPalette) {
    if (const auto imported = ImportPalettes(this, PaletteColors, suggestedPalette)) {
        ReplacePalettes(imported->table, imported->stepName);
    }
}

void frmMain::ExportPaletteFile() {
    ExportPalettes(this, PaletteColors);
}

bool frmMain::ReplacePalettes(const palette::PaletteTable& table, const QString& name) {
    job::Job& job = session_->Current();
    if (table == job.Palettes()) {
        return false;
    }
    if (job.Mapping().has_value() && !MayReplaceEdits()) {
        return false;
    }
    const std::string text = name.toStdString();
    std::optional<job::MappingRecord> again = job.Mapping();
    if (again.has_value()) {
        // The same request over the same pixels: a speckle draws the same numbers again.
        again->result = palette::MapPicture(table, again->source, again->request);
    }
    auto step = std::make_unique<job::CommandGroup>(text);
    step->Add(job, std::make_unique<job::PalettesCommand>(job, table, text));
    if (again.has_value()) {
        step->Add(job, std::make_unique<job::MappingCommand>(job, std::move(again)));
    }
    session_->Do(std::move(step));
    return true;
}

} // namespace tessarine
