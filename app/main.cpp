#include <QApplication>
#include <QPointer>

#include "app/CommandLine.h"
#include "app/DesktopSession.h"
#include "app/EndRequests.h"
#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "job/qt/Autosave.h"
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
    // The owner keeps the job while any of its windows is open; the program ends when the
    // last of them, which may be a "Design View", has been closed. The main window deletes
    // itself when it is closed.
    const std::shared_ptr<tessarine::JobOwner> owner = tessarine::JobOwner::Make();
    QPointer<tessarine::frmMain> window = new tessarine::frmMain(owner);
    window->show();
    // The work a crashed instance left is offered first; then this instance keeps its own.
    const QString stateFolder = tessarine::job::Autosave::StateFolder();
    owner->KeepAutosave(stateFolder);
    owner->OfferRecovery(stateFolder);
    // Ended from outside (SIGTERM, a logout), the job stays in the autosave for the next start.
    tessarine::EndRequests endRequests;
    QObject::connect(&endRequests, &tessarine::EndRequests::endRequested, owner.get(),
                     [owner = owner.get()](bool quit) {
                         owner->KeepWorkForNextStart();
                         if (quit) {
                             QCoreApplication::quit();
                         }
                     });
    tessarine::ApplyCommandLine(*window, command);
    const int status = QApplication::exec();
    // Every window of the job goes before the owner ends its autosave.
    delete window.data();
    for (QWidget* other : owner->OpenWindows()) {
        delete other;
    }
    return status;
}
