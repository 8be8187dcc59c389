#include <QApplication>
#include <QPointer>

#include "app/DesktopSession.h"
#include "app/frmMain.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The desktop entry, the window icon and Qt's translations for the user's language.
    tessarine::JoinDesktop(application);
    // The main window deletes itself when it is closed; the program ends when its last
    // window, which may be a "Design View", has been closed.
    QPointer<tessarine::frmMain> window = new tessarine::frmMain;
    window->show();
    const int status = QApplication::exec();
    delete window.data();
    return status;
}
