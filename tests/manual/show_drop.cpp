// Drops a file on the main window, as a file manager would, to look at what follows: for
// a picture that is not 32 x 32, the fit window.
//   tessarine_show_drop FILE
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "app/frmMain.h"

int main(int argc, char** argv) {
    using namespace tessarine;
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        return 2;
    }
    frmMain window;
    window.move(20, 20);
    window.show();
    const QUrl url = QUrl::fromLocalFile(arguments.at(1));
    QTimer::singleShot(200, &window, [&window, url] {
        QMimeData data;
        data.setUrls({url});
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
    });
    return QApplication::exec();
}
