/*
 * Checks a small widget with a 32 x 32 surface inside a border one pixel wide. Tests write pixels
 * or a whole picture, then read the result back at two levels: the surface, and the widget as
 * grabbed, where a surface point lies one pixel further right and down. The last test sends mouse
 * events and counts the clicked signal, which carries the number given to the constructor.
 */
#include <QSignalSpy>
#include <QtTest>

#include "platform/qt/PictureBox.h"

using tessarine::FailedPixelRead;
using tessarine::RGBValue;
using tessarine::platform::PictureBox;

class TestPictureBox : public QObject {
    Q_OBJECT

private slots:
    void pixelsTravelInRgbValueLayout_data();
    void pixelsTravelInRgbValueLayout();
    void readsAndWritesOutsideTheSurfaceFail();
    void anUntouchedBoxShowsItsBackColour();
    void refreshPaintsTheSurfaceInsideTheBorderAtOnce();
    void pictureIsDrawnUnscaledAtTheTopLeft_data();
    void pictureIsDrawnUnscaledAtTheTopLeft();
    void clickIsPressAndReleaseOfTheLeftButtonInside_data();
    void clickIsPressAndReleaseOfTheLeftButtonInside();
};

void TestPictureBox::pixelsTravelInRgbValueLayout_data() {
    QTest::addColumn<RGBValue>("value");
    QTest::addColumn<QRgb>("shown");
    // RGBValue and QRgb order red and blue oppositely, so a plain copy of the number would fail
    // this row.
    QTest::newRow("red is the lowest byte") << RGBValue{0x0000FF} << qRgb(255, 0, 0);
    QTest::newRow("green the second") << RGBValue{0x00FF00} << qRgb(0, 255, 0);
    QTest::newRow("blue the third") << RGBValue{0xFF0000} << qRgb(0, 0, 255);
    // 7 * 65536 + 2 * 256 + 245 = 459509: blue, green and red from the third byte down.
    QTest::newRow("245, 2, 7") << RGBValue{459509} << qRgb(245, 2, 7);
    QTest::newRow("black") << RGBValue{0} << qRgb(0, 0, 0);
    QTest::newRow("white") << RGBValue{16777215} << qRgb(255, 255, 255);
}

void TestPictureBox::pixelsTravelInRgbValueLayout() {
    QFETCH(RGBValue, value);
    QFETCH(QRgb, shown);
    PictureBox box(3);
    // The last column of the first row: a write with x and y swapped, or one column off, would
    // miss it.
    box.SetPixel(31, 0, value);
    QCOMPARE(box.GetPixel(31, 0), value);
    QCOMPARE(box.Surface().pixel(31, 0), shown);
    // Its neighbours keep the back colour.
    QCOMPARE(box.Surface().pixel(30, 0), box.BackColor().rgb());
    QCOMPARE(box.Surface().pixel(31, 1), box.BackColor().rgb());
}

void TestPictureBox::readsAndWritesOutsideTheSurfaceFail() {
    PictureBox box(0);
    const QImage before = box.Surface();
    // One step past each edge, then far outside; an offset computed without a check would land
    // (32, 0) on (0, 1).
    for (const QPoint outside : {QPoint(-1, 0), QPoint(0, -1), QPoint(32, 0), QPoint(0, 32),
                                 QPoint(100000, 5), QPoint(-100000, -100000)}) {
        QCOMPARE(box.GetPixel(outside.x(), outside.y()), FailedPixelRead);
        box.SetPixel(outside.x(), outside.y(), 0x123456);
    }
    QCOMPARE(box.Surface(), before);
    // Shows that the failures above come from the position: the first and last pixels do read.
    QVERIFY(box.GetPixel(0, 0) != FailedPixelRead);
    QVERIFY(box.GetPixel(31, 31) != FailedPixelRead);
}

void TestPictureBox::anUntouchedBoxShowsItsBackColour() {
    PictureBox box(1);
    // 32 pixels of surface and a border pixel on either side.
    QCOMPARE(box.size(), QSize(34, 34));
    // The back colour is that of a text-entry field, the fore colour its text.
    QCOMPARE(box.BackColor(), box.palette().color(QPalette::Base));
    QCOMPARE(box.ForeColor(), box.palette().color(QPalette::Text));
    const QImage surface = box.Surface();
    QCOMPARE(surface.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            QCOMPARE(surface.pixel(x, y), box.BackColor().rgb());
        }
    }
    const QImage screen = box.grab().toImage();
    QCOMPARE(screen.pixel(16, 16), box.BackColor().rgb());
}

void TestPictureBox::refreshPaintsTheSurfaceInsideTheBorderAtOnce() {
    PictureBox box(2);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++*count;
            }
            // false lets the event go on to the box, which still has to paint.
            return false;
        }
    } counter(&paints);
    // Installed after exposure, so the paint of showing the window is not counted.
    box.installEventFilter(&counter);
    box.SetPixel(0, 0, 0x0000FF);
    box.SetPixel(31, 31, 0xFF0000);
    box.Refresh();
    // Painted before Refresh returned, without the event loop.
    QCOMPARE(paints, 1);
    // Grabbing paints the box again, so it comes after the count.
    const QImage screen = box.grab().toImage();
    // Surface (0, 0) shows at (1, 1), and (31, 31) at (32, 32).
    QCOMPARE(screen.pixel(1, 1), qRgb(255, 0, 0));
    QCOMPARE(screen.pixel(32, 32), qRgb(0, 0, 255));
    // The border is one pixel wide and is not back colour.
    QVERIFY(screen.pixel(0, 0) != box.BackColor().rgb());
    QVERIFY(screen.pixel(33, 33) != box.BackColor().rgb());
}

void TestPictureBox::pictureIsDrawnUnscaledAtTheTopLeft_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("32 x 32") << QSize(32, 32);
    QTest::newRow("smaller: the rest is back colour") << QSize(20, 12);
    QTest::newRow("larger: cut off, not shrunk") << QSize(64, 48);
}

void TestPictureBox::pictureIsDrawnUnscaledAtTheTopLeft() {
    QFETCH(QSize, size);
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Up to 64 x 48 neither x * 4 nor y * 5 wraps (at most 252 and 235), so each pixel has
            // its own colour and a shift or a shrink shows.
            picture.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, (x + y) % 256));
        }
    }
    PictureBox box(0);
    // Only the 20 x 12 picture leaves this pixel uncovered, and there it must be back colour
    // again.
    box.SetPixel(31, 31, 0x00FF00); // overwritten: loading starts from the back colour
    box.SetPicture(picture);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb expected =
                x < size.width() && y < size.height() ? picture.pixel(x, y) : box.BackColor().rgb();
            QCOMPARE(box.Surface().pixel(x, y), expected);
        }
    }
}

void TestPictureBox::clickIsPressAndReleaseOfTheLeftButtonInside_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left inside") << Qt::LeftButton << QPoint(20, 20) << 1;
    // x = 60 lies beyond the 34 pixels of the box.
    QTest::newRow("left, released outside") << Qt::LeftButton << QPoint(60, 20) << 0;
    QTest::newRow("right inside") << Qt::RightButton << QPoint(20, 20) << 0;
}

void TestPictureBox::clickIsPressAndReleaseOfTheLeftButtonInside() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    PictureBox box(7);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy spy(&box, &PictureBox::clicked);
    QTest::mousePress(&box, button, {}, QPoint(10, 10));
    QTest::mouseRelease(&box, button, {}, release);
    QCOMPARE(spy.count(), clicks);
    if (clicks > 0) {
        QCOMPARE(spy.at(0).at(0).toInt(), 7);
    }
}

QTEST_MAIN(TestPictureBox)
#include "test_picture_box.moc"
