// The source picture's additions to the main window: its right-click menu ("Open
// Picture..." and "Fit Picture to 32 x 32..."), the hint in its tooltip when a picture is
// not 32 x 32, and picture files dropped on the window. A picture that comes in by the
// menu, a drop or the command line and is not 32 x 32 goes through the fit window.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "app/FitWindow.h"
#include "app/JobOwner.h"
#include "app/PictureLoading.h"
#include "app/PictureOpenDialog.h"
#include "app/frmMain.h"
#include "job/qt/ProjectFile.h"
#include "job/qt/ProjectSession.h"
#include "job/qt/UndoActions.h"
#include "palette/Mappings.h"
#include "picture/qt/FileNames.h"
#include "picture/qt/PictureFit.h"
#include "picture/qt/StreamedFit.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

namespace {

// The fit window's picture, loaded off the window's thread; Escape stops it.
SourcePicture loadForFitWindow(const QString& path) {
    return PictureLoading::Run([path](const std::atomic<bool>& cancel) {
        picture::FitFileRequest request;
        request.cancel = &cancel;
        return picture::FitFile(path, request).source;
    });
}

QString noteOf(const SourcePicture& read) {
    return read.endsEarly ? PictureEndsEarlyMessage() : QString();
}

constexpr const char* OpenPictureCommand = "&Open Picture...";
constexpr const char* FitPictureCommand = "&Fit Picture to 32 x 32...";
constexpr const char* MosaicCommand = "Make a &Mosaic...";

// The first local file among the dropped items; a drop of anything else (a web address,
// text) is not taken.
QString droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            // The path's bytes as the address carries them, so that a name that is not UTF-8
            // keeps naming its file (toLocalFile would read it as UTF-8 and lose it).
            return picture::NameFromBytes(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        }
    }
    return {};
}

} // namespace

void frmMain::setUpSourcePicture() {
    platform::PictureBox* source = picTureD(0);
    source->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(source, &QWidget::customContextMenuRequested, this, &frmMain::showSourcePictureMenu);
    setAcceptDrops(true);
}

void frmMain::showSourcePictureMenu(const QPoint& position) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("sourcePictureMenu"));
    connect(menu.addAction(QString::fromUtf8(OpenPictureCommand)), &QAction::triggered, this,
            &frmMain::OpenPictureFromMenu);
    connect(menu.addAction(QString::fromUtf8(FitPictureCommand)), &QAction::triggered, this,
            &frmMain::FitSourcePicture);
    connect(menu.addAction(QString::fromUtf8(MosaicCommand)), &QAction::triggered, this,
            &frmMain::OpenMosaicWindow);
    job::AddUndoItems(*this, menu);
    owner_->AddProjectItems(menu);
    menu.exec(picTureD(0)->mapToGlobal(position));
}

void frmMain::showSourcePictureHint(QSize pictureSize) {
    const QSize boxSize(picture::FittedSide, picture::FittedSide);
    const QString clickTip = tr("Click to load another picture");
    if (pictureSize == boxSize || !pictureSize.isValid()) {
        picTureD(0)->setToolTip(clickTip);
        return;
    }
    picTureD(0)->setToolTip(
        clickTip + QLatin1Char('\n') +
        tr("This picture is %1 x %2 pixels; the mappings use only its top-left "
           "32 x 32. Right-click it and choose \"Fit Picture to 32 x 32...\" to "
           "make a 32 x 32 picture of all of it.")
            .arg(pictureSize.width())
            .arg(pictureSize.height()));
}

void frmMain::FitSourcePicture() {
    if (SourceFileName.isEmpty()) {
        // The built-in picture, or a picture fitted before: what the box shows.
        const QImage shown = picTureD(0)->Surface();
        fitIntoSource(shown, shown.size(), QStringLiteral("the built-in picture"), QString());
        return;
    }
    // A copy: the job's name changes with the fitted picture.
    const QString path = SourceFileName;
    // A project opened on another machine, or after the original was changed, brought the
    // original's bytes: the fit is redone from them, under the original's name.
    const QByteArray embedded = owner_->Project().OriginalForFit();
    QTemporaryDir scratch;
    const picture::PictureFileAccess file(path);
    QString readPath = file.Path();
    if (!embedded.isEmpty() && scratch.isValid()) {
        readPath = scratch.filePath(QFileInfo(path).fileName());
        QFile copy(readPath);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(embedded) != embedded.size()) {
            readPath = file.Path();
        }
    }
    const SourcePicture read = loadForFitWindow(readPath);
    if (read.problem == PictureProblem::Cancelled) {
        return;
    }
    if (!read.loaded()) {
        if (!QFileInfo::exists(path) && embedded.isEmpty()) {
            tellUser(tr("The original picture \"%1\" is missing, and the project holds no copy "
                        "of it, so it cannot be fitted again. The source picture and its "
                        "charts stay as they are.")
                         .arg(QDir::toNativeSeparators(path)));
            return;
        }
        tellUser(PictureProblemMessage(path, read));
        return;
    }
    fitIntoSource(read.picture, read.size, QFileInfo(path).fileName(), path, noteOf(read));
}

bool frmMain::fitIntoSource(const QImage& decoded, QSize wholeSize, const QString& name,
                            const QString& path, const QString& note) {
    FitWindow window(decoded, wholeSize, name, picTureD(0)->BackColor().rgb(), this);
    window.SetNote(note);
    // A picture fitted before opens with the adjustments it was fitted with.
    const job::SourcePicture& current = Session().Current().Source();
    if (!path.isEmpty() && current.fit &&
        current.originalPath == picture::BytesFromName(path).toStdString()) {
        window.SetAdjustments(current.adjustments);
    }
    if (window.exec() != QDialog::Accepted) {
        return false;
    }
    picTureD(0)->SetPicture(window.Result());
    job::SourcePicture source;
    source.pixels = palette::ReadSourcePixels(*picTureD(0));
    // Kept absolute, so that a project names the file wherever it is opened from.
    source.originalPath =
        path.isEmpty() ? std::string()
                       : picture::BytesFromName(QFileInfo(path).absoluteFilePath()).toStdString();
    source.originalWidth = wholeSize.width();
    source.originalHeight = wholeSize.height();
    // The square in the whole picture's pixels, whatever size the window worked at.
    const QRectF square = window.WholeSelection();
    source.fit = job::FitRecord{.mode = window.Mode(),
                                .squareLeft = square.left(),
                                .squareTop = square.top(),
                                .squareSide = square.width()};
    source.adjustments = window.Adjustments();
    storeSource(std::move(source), "Fit Picture");
    return true;
}

void frmMain::OpenPictureFile(const QString& path) {
    const picture::PictureFileAccess file(path);
    const SourcePicture read = loadForFitWindow(file.Path());
    if (read.problem == PictureProblem::Cancelled) {
        return;
    }
    const QSize boxSize(picture::FittedSide, picture::FittedSide);
    if (read.loaded() && read.size != boxSize &&
        fitIntoSource(read.picture, read.size, QFileInfo(path).fileName(), path, noteOf(read))) {
        return;
    }
    // A picture of 32 x 32, a fit the user cancelled, or a file the fit cannot read: the
    // file loads as one chosen in the file dialog, top-left and with the same messages.
    LoadSourcePictureFile(path);
}

void frmMain::OpenPictureFromMenu() {
    const QString path = AskForPictureFile(this, openPictureFolder_);
    if (path.isEmpty()) {
        return;
    }
    openPictureFolder_ = QFileInfo(path).absolutePath();
    OpenPictureFile(path);
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void frmMain::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    if (job::IsProjectPath(path)) {
        owner_->OpenProject(path);
        return;
    }
    OpenPictureFile(path);
}

} // namespace tessarine
