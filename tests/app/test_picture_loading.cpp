/*
 * Checks that loading a picture keeps the window responsive and that a file cut short still loads,
 * with a note to the user. Two tests hand PictureLoading::Run a function that makes the picture,
 * and so decide how long loading takes; the other two send a truncated JPEG through the main
 * window and the fit window. Those dialogs block the call that opens them, so their answers are
 * arranged beforehand.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/FitWindow.h"
#include "app/PictureLoading.h"
#include "app/frmMain.h"
#include "tests/picture/PictureFixtures.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FixtureFiles.h"

using namespace tessarine;
using namespace tessarine::testing;

namespace {

// A JPEG that ends within its first rows, so that even the source box's corner lacks data.
QByteArray cutShort() {
    const QByteArray jpeg = encoded(photoLike(400, 300), "JPEG");
    return jpeg.left(jpeg.size() / 50);
}

} // namespace

class TestPictureLoading : public QObject {
    Q_OBJECT

private slots:
    void quickLoadReturnsItsPicture();
    void slowLoadShowsTheBusyCursorAndEscapeStopsIt();
    void mainWindowSaysWhenThePictureEndsEarly();
    void fitWindowSaysWhenThePictureEndsEarly();
};

void TestPictureLoading::quickLoadReturnsItsPicture() {
    const SourcePicture loaded = PictureLoading::Run([](const std::atomic<bool>&) {
        SourcePicture picture;
        picture.picture = QImage(3, 2, QImage::Format_RGB32);
        picture.size = QSize(3, 2);
        return picture;
    });
    QVERIFY(loaded.loaded());
    QCOMPARE(loaded.size, QSize(3, 2));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestPictureLoading::slowLoadShowsTheBusyCursorAndEscapeStopsIt() {
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Shared and captured by value, because Run may return on Escape while the loading function is
    // still in its last wait; a plain local could be gone when it writes.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    Qt::CursorShape during = Qt::ArrowCursor;
    int paintsDuring = 0;
    // Fires while Run is waiting, which works only if Run keeps processing events. The cursor and
    // the paint count are taken in there and checked afterwards.
    QTimer::singleShot(300, &window, [&] {
        if (const QCursor* cursor = QApplication::overrideCursor()) {
            during = cursor->shape();
        }
        // The window still takes paint events, and other keys do nothing.
        window.update();
        QApplication::processEvents();
        ++paintsDuring;
        QTest::keyClick(&window, Qt::Key_A);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    const SourcePicture loaded = PictureLoading::Run([stopped](const std::atomic<bool>& cancel) {
        // A file that takes long: it waits to be stopped, ten seconds at most.
        for (int i = 0; i < 1000 && !cancel; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        *stopped = cancel.load();
        return SourcePicture{};
    });
    QCOMPARE(loaded.problem, PictureProblem::Cancelled);
    QCOMPARE(during, Qt::BusyCursor);
    QCOMPARE(paintsDuring, 1);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // Polled, since the loading function notices the cancel flag only after its current 10 ms
    // sleep, possibly after Run has returned.
    QTRY_VERIFY(stopped->load());
}

void TestPictureLoading::mainWindowSaysWhenThePictureEndsEarly() {
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("short.jpg"), cutShort());
    frmMain window;
    QString told;
    QObject scope;
    WhenShown<QMessageBox>(&scope, [&told](QMessageBox* box) {
        told = box->text();
        box->accept();
    });
    QVERIFY(window.LoadSourcePictureFile(path));
    QCOMPARE(told, QStringLiteral("The picture ends early; the missing part is grey."));
    QCOMPARE(window.SourceFileName, path);
}

void TestPictureLoading::fitWindowSaysWhenThePictureEndsEarly() {
    QTemporaryDir folder;
    const QByteArray jpeg = encoded(photoLike(400, 300), "JPEG");
    frmMain window;
    // Half the bytes, against a fiftieth in cutShort: nothing here answers a message box, so this
    // load must finish without one and leave the note to the fit window.
    QVERIFY(window.LoadSourcePictureFile(
        written(folder, QStringLiteral("whole.jpg"), jpeg.left(jpeg.size() / 2))));
    QString note;
    QObject scope;
    WhenShown<FitWindow>(&scope, [&note](FitWindow* fit) {
        // A label that exists but is hidden leaves the note empty and fails the test.
        if (auto* label = fit->findChild<QLabel*>(QStringLiteral("fitNote"));
            label != nullptr && label->isVisibleTo(fit)) {
            note = label->text();
        }
        fit->reject();
    });
    window.FitSourcePicture();
    QCOMPARE(note, QStringLiteral("The picture ends early; the missing part is grey."));
}

QTEST_MAIN(TestPictureLoading)
#include "test_picture_loading.moc"
