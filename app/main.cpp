#include <QApplication>
#include <QPointer>

#include "app/CommandLine.h"
#include "app/DesktopSession.h"
#include "app/frmMain.h"
#include "picture/qt/FileNames.h"

int main(int argc, char** argv) {
    // --help, --version and a wrong option are answered before the window system starts.
    if (const auto early = tessarine::ParseCommandLineBeforeStart(argc, argv);
        early.next == tessarine::CommandLine::Next::Exit) {
        tessarine::PrintCommandLineText(early);
        return early.exitStatus;
    }
    QApplication application(argc, argv);
    // The desktop entry, the window icon and Qt's translations for the user's language.
    tessarine::JoinDesktop(application);
    // The arguments as their bytes give them (Qt has taken out its own options by now), so
    // that a picture's name that is not UTF-8 keeps naming its file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(tessarine::picture::NameFromBytes(QByteArray(argv[i])));
    }
    const tessarine::CommandLine command = tessarine::ParseCommandLine(arguments);
    if (command.next == tessarine::CommandLine::Next::Exit) {
        tessarine::PrintCommandLineText(command);
        return command.exitStatus;
    }
    // The main window deletes itself when it is closed; the program ends when its last
    // window, which may be a "Design View", has been closed.
    QPointer<tessarine::frmMain> window = new tessarine::frmMain;
    window->show();
    tessarine::ApplyCommandLine(*window, command);
    const int status = QApplication::exec();
    delete window.data();
    return status;
}
