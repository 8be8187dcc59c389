// Not a test: opens the main window, maps the built-in picture, opens the chart of a
// palette and then its right-click menu, its print preview or its Copy Plan window, to
// look at (for example under Xvfb). With a file name as third argument it saves a
// screenshot there after a moment and quits.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/frmMain.h"
#include "chart/qt/CopyPlanWindow.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("preview");
    const int palette = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7;
    const QString shot = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // The main window deletes itself when closed.
    auto* window = new tessarine::frmMain;
    window->show();
    QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
    QTest::mouseClick(window->picTureD(palette), Qt::LeftButton);
    tessarine::frmTemplate* chart = tessarine::frmTemplate::Existing();
    if (chart == nullptr) {
        return 1;
    }
    chart->move(0, 0);
    tessarine::TemplateCommands& commands = chart->Commands();
    if (what == QLatin1String("menu")) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(120, 120),
                                chart->mapToGlobal(QPoint(120, 120)));
        QApplication::sendEvent(chart, &event);
    } else if (what == QLatin1String("plan")) {
        commands.ShowCopyPlan();
        commands.CopyPlan()->move(560, 40);
        commands.CopyPlan()->ChooseStep(2);
        commands.CopyPlan()->SetStepDone(1, true);
    } else {
        commands.PreviewChart();
        commands.Preview()->move(500, 0);
    }
    if (!shot.isEmpty()) {
        QTimer::singleShot(2000, &application, [&] {
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
