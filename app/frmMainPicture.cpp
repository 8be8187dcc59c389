// The source picture's additions to the main window: its right-click menu ("Open
// Picture..." and "Fit Picture to 32 x 32..."), the hint in its tooltip when a picture is
// not 32 x 32, and picture files dropped on the window.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "app/FitWindow.h"
#include "app/PictureLoading.h"
#include "app/frmMain.h"
#include "job/qt/UndoActions.h"
#include "palette/Mappings.h"
#include "picture/qt/PictureFit.h"
#include "picture/qt/StreamedFit.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

namespace {

constexpr const char* OpenPictureCommand = "&Open Picture...";
constexpr const char* FitPictureCommand = "&Fit Picture to 32 x 32...";

// The first local file among the dropped items; a drop of anything else (a web address,
// text) is not taken.
QString droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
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
            [this] { picTureD_Click(0); });
    connect(menu.addAction(QString::fromUtf8(FitPictureCommand)), &QAction::triggered, this,
            &frmMain::FitSourcePicture);
    job::AddUndoItems(*this, menu);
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
    const QRgb back = picTureD(0)->BackColor().rgb();
    QImage decoded;
    QSize wholeSize;
    QString name = SourceFileName;
    bool endsEarly = false;
    if (SourceFileName.isEmpty()) {
        // The built-in picture, or a picture fitted before: what the box shows.
        decoded = picTureD(0)->Surface();
        wholeSize = decoded.size();
        name = QStringLiteral("the built-in picture");
    } else {
        const SourcePicture read =
            PictureLoading::Run([path = SourceFileName](const std::atomic<bool>& cancel) {
                picture::FitFileRequest request;
                request.cancel = &cancel;
                return picture::FitFile(path, request).source;
            });
        if (read.problem == PictureProblem::Cancelled) {
            return;
        }
        endsEarly = read.endsEarly;
        if (!read.loaded()) {
            tellUser(PictureProblemMessage(SourceFileName, read));
            return;
        }
        decoded = read.picture;
        wholeSize = read.size;
        name = QFileInfo(SourceFileName).fileName();
    }
    FitWindow window(decoded, wholeSize, name, back, this);
    if (endsEarly) {
        window.SetNote(PictureEndsEarlyMessage());
    }
    if (window.exec() != QDialog::Accepted) {
        return;
    }
    picTureD(0)->SetPicture(window.Result());
    job::SourcePicture source;
    source.pixels = palette::ReadSourcePixels(*picTureD(0));
    source.originalPath = SourceFileName.toStdString();
    source.originalWidth = wholeSize.width();
    source.originalHeight = wholeSize.height();
    // The square in the whole picture's pixels, whatever size the window worked at.
    const double toWhole =
        decoded.width() > 0 ? static_cast<double>(wholeSize.width()) / decoded.width() : 1.0;
    const QRectF square = window.Selection();
    source.fit = job::FitRecord{.mode = window.Mode(),
                                .squareLeft = square.left() * toWhole,
                                .squareTop = square.top() * toWhole,
                                .squareSide = square.width() * toWhole};
    storeSource(std::move(source), "Fit Picture");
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
    LoadSourcePictureFile(path);
}

} // namespace tessarine
