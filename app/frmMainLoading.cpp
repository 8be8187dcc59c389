// The loading aspect of the main window: the click on the source box lets the user pick a
// picture file and makes it the new source picture.

#include <QMessageBox>

#include "picture/qt/SourcePicture.h"
#include "app/frmMain.h"
#include "dialogs/CdlgEx.h"
#include "dialogs/DialogError.h"
#include "dialogs/qt/QtSystem.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

namespace {

// Five pairs of a description and a pattern; the descriptions are the patterns
// themselves, so the file-type list reads *.jpg, *.bmp, *.gif, *.ico, All files.
constexpr const char* SourcePictureFilter = QT_TRANSLATE_NOOP(
    "tessarine::frmMain", "*.jpg|*.jpg|*.bmp|*.bmp|*.gif|*.gif|*.ico|*.ico|All files|*.*");

void tellUser(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, frmMain::tr("Tessarine"), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void frmMain::LoadSourcePicture() {
    // Whoever set FileDialog before the first click (a test with its own system) keeps it;
    // otherwise the first click creates it over the program's Qt dialogs.
    if (!FileDialog) {
        FileDialog = std::make_unique<dialogs::CdlgEx>(dialogs::DefaultSystem());
    }
    FileDialog->CancelError(false);
    FileDialog->Filter(tr(SourcePictureFilter).toStdString());
    try {
        FileDialog->ShowOpen();
    } catch (const dialogs::DialogError& error) {
        // With CancelError false only a file name that the dialog cannot be given raises;
        // the picture stays and the program goes on.
        tellUser(
            this,
            tr("The file dialog could not be opened: %1.").arg(QString::fromUtf8(error.what())));
        return;
    }

    // A cancelled dialog leaves FileName as it was: empty before the first choice, so
    // nothing happens, and the last chosen file afterwards, which is read again from disk.
    const std::string& fileName = FileDialog->FileName();
    if (fileName.empty()) {
        return;
    }
    const QString path =
        QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
    const SourcePicture loaded = SourcePicture::Load(path);
    if (!loaded.loaded()) {
        tellUser(this, PictureProblemMessage(path, loaded));
        return;
    }
    // Unscaled at the top left over the box's back colour; the mappings read the top-left
    // 32 x 32 pixels. The previews, tables and recommendation stay as the last mapping
    // left them.
    picTureD(0)->SetPicture(loaded.picture);
    SourceFileName = path;
}

} // namespace tessarine
