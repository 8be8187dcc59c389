// Opens one of the program's windows as the program does, without placing it by hand, to
// see where it opens and that it fits the screen with its frame (run it under a window
// manager on a small screen; a second run shows it where the first was left):
//   tessarine_show_placement PICTURE edit|copy|compact|compare|mosaic|palettes|plan|fit|tidy|design
#include <QApplication>
#include <QTimer>

#include "app/FitWindow.h"
#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "editor/CopyModeWindow.h"
#include "editor/EditChartWindow.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"
#include "template/TemplateCommands.h"
#include "template/frmTemplate.h"

int main(int argc, char** argv) {
    using namespace tessarine;
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3) {
        qWarning("usage: tessarine_show_placement PICTURE WINDOW");
        return 2;
    }
    constexpr int Palette = 3;
    const QString shown = arguments.at(2);
    auto* window = new frmMain;
    window->show();
    if (!window->LoadSourcePictureFile(arguments.at(1))) {
        return 1;
    }
    window->cmdClosest_Click();
    if (shown == QStringLiteral("edit")) {
        editor::EditChartWindow::Open(window->SharedSession(), Palette);
    } else if (shown == QStringLiteral("copy") || shown == QStringLiteral("compact")) {
        auto* copy = editor::CopyModeWindow::Open(window->SharedSession(), Palette);
        if (shown == QStringLiteral("compact")) {
            // In and out of Compact: the window comes back at its size from before.
            QTimer::singleShot(3000, copy, [copy] { copy->CompactAction()->setChecked(true); });
            QTimer::singleShot(6000, copy, [copy] { copy->CompactAction()->setChecked(false); });
        }
    } else if (shown == QStringLiteral("compare")) {
        window->Owner().OpenCompareWindow();
    } else if (shown == QStringLiteral("mosaic")) {
        window->OpenMosaicWindow();
    } else if (shown == QStringLiteral("palettes")) {
        window->Owner().OpenPalettesWindow(Palette);
    } else if (shown == QStringLiteral("plan") || shown == QStringLiteral("design")) {
        window->picTureD_Click(Palette);
        if (shown == QStringLiteral("plan")) {
            frmTemplate::Existing()->Commands().ShowCopyPlan();
        }
    } else if (shown == QStringLiteral("fit")) {
        const SourcePicture decoded = picture::LoadForFit(arguments.at(1));
        auto* fit = new FitWindow(decoded.picture, decoded.size, arguments.at(1),
                                  window->picTureD(0)->BackColor().rgb());
        fit->setAttribute(Qt::WA_DeleteOnClose);
        fit->show();
    } else if (shown == QStringLiteral("tidy")) {
        auto* editor = editor::EditChartWindow::Open(window->SharedSession(), Palette);
        QTimer::singleShot(0, editor, [editor] { editor->OpenTidy(); });
    } else {
        qWarning("unknown window");
        return 2;
    }
    return QApplication::exec();
}
