// Shows the "Compare Palettes" window for looking at, as the main window opens it after a
// mapping by its first button.
//   tessarine_show_compare [PICTURE]
#include <QApplication>

#include "app/DesktopSession.h"
#include "app/JobOwner.h"
#include "app/frmMain.h"

int main(int argc, char** argv) {
    using namespace tessarine;
    QApplication application(argc, argv);
    JoinDesktop(application);
    const QStringList arguments = QApplication::arguments();
    auto* window = new frmMain;
    window->move(0, 0);
    window->show();
    if (arguments.size() > 1) {
        window->LoadSourcePictureFile(arguments.at(1));
    }
    window->cmdClosest_Click();
    window->Owner().OpenCompareWindow();
    if (QWidget* compare = window->Owner().CompareWindowShown()) {
        compare->move(0, 0);
    }
    const int status = QApplication::exec();
    delete window;
    return status;
}
