// The main window with a project's commands on screen: the right-click menu of the source
// picture or of a preview, or the question before unsaved edits are lost.
//   tessarine_show_project_menu [source|preview|unsaved] [PROJECT]

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "job/JobCommands.h"
#include "platform/qt/PictureBox.h"

// Shows the main window, loads a project into it if a second argument names one, and half a second
// later brings up what the first argument selects. With "unsaved" it makes one edit through the
// session and closes the window; any other word sends a made-up right-click to the middle of a
// picture box, number 6 for "preview" and number 0 otherwise.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("source");
    auto* window = new tessarine::frmMain;
    window->show();
    if (argc > 2) {
        window->Owner().OpenProject(QString::fromLocal8Bit(argv[2]));
    }
    QTimer::singleShot(500, window, [window, what] {
        if (what == QLatin1String("unsaved")) {
            tessarine::job::JobSession& session = window->Session();
            // Charts() may be empty, and the line after this block dereferences it.
            if (!session.Current().Charts().has_value()) {
                window->TheActualStuff();
            }
            const std::int16_t before = (*session.Current().Charts())(2, 1, 1);
            // The new value always differs from the old one, so the edit is a real change: 3
            // becomes 4, and 15 wraps round to 1.
            session.Do(std::make_unique<tessarine::job::CellsCommand>(
                2,
                std::vector<tessarine::job::CellChange>{
                    {.cell = 0,
                     .before = before,
                     .after = static_cast<std::int16_t>(before % 15 + 1)}},
                "Paint"));
            window->close();
            return;
        }
        QWidget* target = window->picTureD(what == QLatin1String("preview") ? 6 : 0);
        const QPoint inside(target->width() / 2, target->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, inside, target->mapToGlobal(inside));
        QApplication::sendEvent(target, &event);
    });
    return QApplication::exec();
}
