// The mosaic aspect of the main window: "Make a Mosaic..." opens the Mosaic window on the
// source picture, and a click on one of its tiles builds that tile's chart in the Design
// View.

#include "app/MosaicWindow.h"
#include "app/frmMain.h"
#include "job/MosaicCommand.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

void frmMain::OpenMosaicWindow() {
    // One Mosaic window at a time: asking again brings it to the front with the picture
    // it was opened on.
    if (mosaicWindow_ != nullptr) {
        mosaicWindow_->show();
        mosaicWindow_->raise();
        mosaicWindow_->activateWindow();
        return;
    }
    const std::optional<PictureToFit> toFit = pictureToFit();
    if (!toFit) {
        return;
    }
    // Owned by this window, so that it never outlives the palettes it reads; it deletes
    // itself when closed.
    auto* window = new MosaicWindow(
        toFit->decoded, toFit->wholeSize, toFit->name, picTureD(0)->BackColor().rgb(),
        PaletteColors,
        [this](const chart::ChartDocument& chart, int, int) { BuildTileTemplate(chart); }, this);
    // The mosaic becomes part of the job once it is used; a job that holds one of this
    // picture opens the window on its settings.
    const std::string originalPath = SourceFileName.toStdString();
    window->SetRecorder(
        [this](const job::MosaicRecord& record) {
            const std::optional<job::MosaicRecord>& kept = session_->Current().Mosaic();
            if (!kept.has_value() || !(*kept == record)) {
                session_->Do(std::make_unique<job::MosaicCommand>(session_->Current(), record));
            }
        },
        originalPath);
    if (const std::optional<job::MosaicRecord>& kept = session_->Current().Mosaic();
        kept.has_value() && kept->originalPath == originalPath) {
        window->Restore(*kept);
    }
    mosaicWindow_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace tessarine
