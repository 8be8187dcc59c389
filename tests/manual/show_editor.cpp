// Shows the Edit Chart window for looking at: the picture is loaded as a choice in the file
// dialog would load it, mapped by nearest colour, and the chart of one palette is opened in
// the Design View and in the editor.
//   tessarine_show_editor PICTURE [palette 1..16] [overlay]
#include <QAction>
#include <QApplication>
#include <QTimer>

#include "app/frmMain.h"
#include "editor/EditChartWindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        qWarning("usage: tessarine_show_editor PICTURE [palette] [overlay]");
        return 2;
    }
    const int palette = arguments.size() > 2 ? std::max(1, arguments[2].toInt()) : 7;
    auto* main = new tessarine::frmMain;
    main->show();
    if (!main->LoadSourcePictureFile(arguments[1])) {
        return 1;
    }
    main->cmdClosest_Click();
    main->picTureD_Click(palette);
    auto* editor = tessarine::editor::EditChartWindow::Open(main->SharedSession(), palette);
    editor->move(80, 120);
    editor->OverlayAction()->setChecked(arguments.contains(QStringLiteral("overlay")));
    return QApplication::exec();
}
