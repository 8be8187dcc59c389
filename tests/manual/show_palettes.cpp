// Shows the "Palettes" window beside the main window, after a Closest Color mapping, for
// looking at.
//   tessarine_show_palettes [PALETTE-FILE]   (a file of 240 colours is imported first)
//   tessarine_show_palettes --menu           (the right-click menu of preview 6 instead)
#include <QApplication>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QTimer>

#include "app/JobOwner.h"
#include "app/PaletteFileCommands.h"
#include "app/frmMain.h"
#include "platform/qt/PictureBox.h"

int main(int argc, char** argv) {
    using namespace tessarine;
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    auto* window = new frmMain;
    window->move(20, 20);
    window->show();
    window->cmdClosest->click();
    if (arguments.value(1) == QStringLiteral("--menu")) {
        QTimer::singleShot(500, window, [window] {
            QWidget* preview = window->picTureD(6);
            const QPoint inside(preview->width() / 2, preview->height() / 2);
            QContextMenuEvent event(QContextMenuEvent::Mouse, inside, preview->mapToGlobal(inside));
            QCoreApplication::sendEvent(preview, &event);
        });
        return QApplication::exec();
    }
    if (arguments.size() > 1) {
        if (const auto imported =
                ImportPalettesFrom(window, window->PaletteColors, arguments.at(1), 1)) {
            window->Owner().ReplacePalettes(imported->table, imported->stepName);
        }
    }
    window->Owner().OpenPalettesWindow(1);
    if (QWidget* palettes = window->Owner().PalettesWindowShown()) {
        palettes->move(20, 440);
    }
    return QApplication::exec();
}
