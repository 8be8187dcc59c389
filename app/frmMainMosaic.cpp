// The mosaic aspect of the main window: "Make a Mosaic..." opens the Mosaic window on the
// source picture, and a click on one of its tiles builds that tile's chart in the Design
// View.

#include "app/MosaicWindow.h"
#include "app/frmMain.h"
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
    mosaicWindow_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace tessarine
