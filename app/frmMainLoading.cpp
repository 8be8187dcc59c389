// The loading aspect of the main window: the click on the source box lets the user pick a
// picture file and makes it the new source picture.

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>

#include "app/PictureLoading.h"
#include "app/SourcePictureSystem.h"
#include "app/frmMain.h"
#include "dialogs/CdlgEx.h"
#include "dialogs/DialogError.h"
#include "dialogs/qt/QtSystem.h"
#include "palette/Mappings.h"
#include "picture/qt/FileNames.h"
#include "picture/qt/PictureFit.h"
#include "picture/qt/SourcePicture.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

namespace {

// Five pairs of a description and a pattern; the descriptions are the patterns
// themselves, so the file-type list reads *.jpg, *.bmp, *.gif, *.ico, All files.
constexpr const char* SourcePictureFilter =
    "*.jpg|*.jpg|*.bmp|*.bmp|*.gif|*.gif|*.ico|*.ico|All files|*.*";

// The 32 x 32 pixels the source box shows of a picture, made as the box draws it (over its
// back colour, at the top left, unscaled), without reading them back from the widget.
palette::SourcePixels sourcePixelsOf(const QImage& shown, const QColor& backColor) {
    QImage surface(palette::PictureSide, palette::PictureSide, QImage::Format_RGB32);
    surface.fill(backColor.rgb());
    QPainter painter(&surface);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, shown);
    painter.end();
    palette::SourcePixels pixels{};
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            pixels[static_cast<std::size_t>(y * palette::PictureSide + x)] =
                platform::FromQRgb(surface.pixel(x, y));
        }
    }
    return pixels;
}

QString fromText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void frmMain::tellUser(const QString& text) {
    QMessageBox box(QMessageBox::Warning, tr("Tessarine"), text, QMessageBox::Ok, this);
    // File names come from outside: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void frmMain::LoadSourcePicture() {
    // Whoever set FileDialog before the first click (a test with its own system) keeps it;
    // otherwise the first click creates it over the program's Qt dialogs.
    SourcePictureSystem& system = SourcePictureDialogSystem();
    if (!FileDialog) {
        FileDialog = std::make_unique<dialogs::CdlgEx>(system);
    }
    FileDialog->CancelError(false);
    FileDialog->Filter(tr(SourcePictureFilter).toStdString());
    system.Forget();
    try {
        FileDialog->ShowOpen();
    } catch (const dialogs::DialogError& error) {
        // With CancelError false only a file name that the dialog cannot be given raises;
        // the picture stays and the program goes on.
        tellUser(
            tr("The file dialog could not be opened: %1.").arg(QString::fromUtf8(error.what())));
        return;
    }

    switch (system.LastOutcome()) {
    case SourcePictureSystem::Outcome::Cancelled:
        // A cancel changes nothing: the picture, the message and the file stay as they are.
        return;
    case SourcePictureSystem::Outcome::PathTooLong: {
        const QString path = fromText(system.TooLongPath());
        tellUser(tr("Tessarine could not load the picture\n%1\n\nIts path is %2 bytes "
                    "long; the file dialog passes on paths of at most %3 bytes. "
                    "The source picture stays as it was.")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(system.TooLongPath().size())
                     .arg(system.PathLimit()));
        return;
    }
    case SourcePictureSystem::Outcome::Chosen:
    case SourcePictureSystem::Outcome::NotAsked:
        // NotAsked: the dialog runs on a system of its own (a test's), which cannot tell a
        // cancel apart; FileName decides, as the dialog class leaves it.
        break;
    }
    const std::string& fileName = FileDialog->FileName();
    if (fileName.empty()) {
        return;
    }
    LoadSourcePictureFile(fromText(fileName));
}

bool frmMain::LoadSourcePictureFile(const QString& path) {
    const picture::PictureFileAccess file(path);
    const SourcePicture loaded =
        PictureLoading::Run([readable = file.Path()](const std::atomic<bool>& cancel) {
            return SourcePicture::Load(readable, &cancel);
        });
    if (loaded.problem == PictureProblem::Cancelled) {
        return false; // Escape: the source picture stays as it was, without a word
    }
    if (!loaded.loaded()) {
        tellUser(PictureProblemMessage(path, loaded));
        return false;
    }
    // Unscaled at the top left over the box's back colour; the mappings read the top-left
    // 32 x 32 pixels. The previews, tables and recommendation stay as the last mapping
    // left them.
    const QImage shown = picture::SourceBoxPicture(loaded.picture, picTureD(0)->BackColor().rgb());
    picTureD(0)->SetPicture(shown);
    job::SourcePicture source;
    source.pixels = sourcePixelsOf(shown, picTureD(0)->BackColor());
    // Kept absolute, so that a project names the file wherever it is opened from.
    source.originalPath =
        path.isEmpty() ? std::string()
                       : picture::BytesFromName(QFileInfo(path).absoluteFilePath()).toStdString();
    source.originalWidth = loaded.size.width();
    source.originalHeight = loaded.size.height();
    storeSource(std::move(source), "Load Picture");
    if (loaded.endsEarly) {
        tellUser(PictureEndsEarlyMessage());
    }
    return true;
}

} // namespace tessarine
