// Copy Mode on a picture of one's own, fitted to 32 x 32 and mapped by nearest colour, with
// the first few runs marked done:
//   tessarine_show_copy_mode PICTURE [PALETTE] [RUNS]

#include <QApplication>

#include "app/frmMain.h"
#include "editor/CopyModeWindow.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        qWarning("usage: tessarine_show_copy_mode PICTURE [PALETTE] [RUNS]");
        return 2;
    }
    const int palette = arguments.size() > 2 ? arguments[2].toInt() : 1;
    const int runs = arguments.size() > 3 ? arguments[3].toInt() : 0;
    const tessarine::SourcePicture read = tessarine::picture::LoadForFit(arguments[1]);
    if (!read.loaded()) {
        qWarning("could not read the picture");
        return 1;
    }
    auto* window = new tessarine::frmMain;
    window->picTureD(0)->SetPicture(tessarine::picture::FitPicture(
        read.picture, tessarine::picture::FitMode::Fill, tessarine::picture::SourceBackColor()));
    window->cmdClosest_Click();
    auto* copy = tessarine::editor::CopyModeWindow::Open(window->SharedSession(), palette);
    for (int i = 0; i < runs; ++i) {
        copy->MarkCurrentRun();
    }
    copy->move(0, 0);
    return QApplication::exec();
}
