// The mosaic aspect of the main window: "Make a Mosaic..." opens the Mosaic window on the
// source picture, and a click on one of its tiles builds that tile's chart in the Design
// View.

#include <QFileInfo>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

std::optional<frmMain::PictureToFit> frmMain::pictureToFit() {
    PictureToFit result;
    if (SourceFileName.isEmpty()) {
        // The built-in picture, or a picture fitted before: what the box shows.
        result.decoded = picTureD(0)->Surface();
        result.wholeSize = result.decoded.size();
        result.name = QStringLiteral("the built-in picture");
        return result;
    }
    const SourcePicture read = picture::LoadForFit(SourceFileName);
    if (!read.loaded()) {
        tellUser(PictureProblemMessage(SourceFileName, read));
        return std::nullopt;
    }
    result.decoded = read.picture;
    result.wholeSize = read.size;
    result.name = QFileInfo(SourceFileName).fileName();
    return result;
}

void frmMain::OpenMosaicWindow() {
    if (QWidget* shown = owner_->MosaicWindowShown()) {
        shown->show();
        shown->raise();
        shown->activateWindow();
        return;
    }
    const std::optional<PictureToFit> toFit = pictureToFit();
    if (!toFit) {
        return;
    }
    owner_->OpenMosaicWindow(toFit->decoded, toFit->wholeSize, toFit->name,
                             picTureD(0)->BackColor().rgb());
}

} // namespace tessarine
