#pragma once

// Ways of giving the main window a picture in tests: pictures made in code, the source
// picture's right-click menu, a drop, and the message that the file dialog's loading
// shows; and what the source box holds afterwards.

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include "app/frmMain.h"
#include "platform/qt/PictureBox.h"
#include "tests/support/DialogDriver.h"

namespace tessarine::testing {

// A photo-like picture: smooth colours that differ everywhere, so any shift shows.
inline QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 255) / width, (y * 255) / height, ((x + y) * 3) % 256));
        }
    }
    return image;
}

inline QByteArray damagedJpeg() {
    return QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00garbage", 19);
}

inline QImage surfaceOf(const frmMain& window) {
    return window.picTureD(0)->Surface().convertToFormat(QImage::Format_RGB32);
}

inline QRgb backOf(const frmMain& window) {
    return window.picTureD(0)->BackColor().rgb();
}

// Opens the source picture's right-click menu and hands its command texts to the caller,
// then triggers the one named (if any).
inline QStringList useSourceMenu(frmMain& window, const QString& command) {
    QObject scope;
    QStringList texts;
    WhenShown<QMenu>(&scope, [&](QMenu* menu) {
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            texts.append(action->text().remove(u'&'));
            if (action->text().remove(u'&') == command) {
                chosen = action;
            }
        }
        if (chosen == nullptr) {
            menu->close();
            return;
        }
        // A click on the command, as the user gives it.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(chosen).center());
    });
    platform::PictureBox* box = window.picTureD(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &event);
    QTest::qWait(50);
    return texts;
}

// The message the file dialog's way of loading shows for the file.
inline QString messageThroughTheDialog(const QString& path) {
    QObject scope;
    frmMain window;
    QString message;
    WhenShown<QFileDialog>(&scope,
                           [path](QFileDialog* dialog) { TypeNameAndAccept(dialog, path); });
    WhenShown<QMessageBox>(&scope, [&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    QTest::mouseClick(window.picTureD(0), Qt::LeftButton);
    return message;
}

inline void dropUrl(frmMain& window, const QUrl& url) {
    QMimeData data;
    data.setUrls({url});
    const QPointF at(100, 100);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

inline void dropFile(frmMain& window, const QString& path) {
    dropUrl(window, QUrl::fromLocalFile(path));
}

} // namespace tessarine::testing
