// Shows the fit window for looking at: the main window with the picture loaded, and the
// fit window open on it beside it.
//   tessarine_show_fit PICTURE [fill|fit|stretch]
#include <QApplication>
#include <QTimer>

#include "app/FitWindow.h"
#include "app/frmMain.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"

int main(int argc, char** argv) {
    using namespace tessarine;
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        return 2;
    }
    auto* window = new frmMain;
    window->move(20, 20);
    window->show();
    window->LoadSourcePictureFile(arguments.at(1));
    const SourcePicture decoded = picture::LoadForFit(arguments.at(1));
    if (!decoded.loaded()) {
        return 1;
    }
    FitWindow fit(decoded.picture, decoded.size, arguments.at(1),
                  window->picTureD(0)->BackColor().rgb());
    const QString mode = arguments.value(2);
    if (mode == QStringLiteral("fit")) {
        fit.SetMode(picture::FitMode::Fit);
    } else if (mode == QStringLiteral("stretch")) {
        fit.SetMode(picture::FitMode::Stretch);
    } else {
        // A square off the centre, to show the shading and the handles.
        const QRectF square = fit.Selection();
        fit.SetSelection(square.adjusted(square.width() * 0.1, square.height() * 0.05,
                                         -square.width() * 0.25, -square.height() * 0.3));
    }
    if (decoded.endsEarly) {
        fit.SetNote(PictureEndsEarlyMessage());
    }
    fit.move(420, 20);
    fit.show();
    return QApplication::exec();
}
