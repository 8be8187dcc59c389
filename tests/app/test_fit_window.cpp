// The fit window: the square, the keys, the modes and their results, and how OK and Cancel
// change the source picture.
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/FitWindow.h"
#include "app/PictureSelector.h"
#include "app/frmMain.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/ShownMainWindow.h"
#include "tests/support/SourcePictureDriver.h"

using namespace tessarine;
using namespace tessarine::testing;

// Some tests open the fit window through the main window and check the source box afterwards; the
// others build a FitWindow directly and drive its selector and buttons. No state is shared: each
// test makes its own windows and pictures. Expected images mostly come from calling
// picture::FitPicture with the arguments the window should have used, so these tests check that
// the square, the mode and the back colour reach that function, not how it scales. Where a command
// opens the window, WhenShown has to be set up before that command runs.
class TestFitWindow : public QObject {
    Q_OBJECT

private slots:
    void hintNamesTheCommandForPicturesNotThirtyTwo();
    void okPutsTheResultIntoTheSourceBox();
    void cancelChangesNothing();
    void builtInPictureFitsAsItIs();
    void draggingAndKeysMoveAndResizeTheSquare();
    void modesGiveTheirResults();
    // Qt Test calls a slot with the _data suffix to fill a table, not as a test, and then runs the
    // slot of the same name once for each row. The two names must stay in step.
    void resizeKeysTakeOneStepAsTyped_data();
    void resizeKeysTakeOneStepAsTyped();
    void dragHintShowsOnlyWithTheSquare();
    void squareIsNamedInTheWholePicturesPixels_data();
    void squareIsNamedInTheWholePicturesPixels();
};

// The tooltip is read before any file is loaded and serves as the baseline. A 40 x 37 picture must
// add its size and the command's name, and a 32 x 32 one must bring the first text back, so no
// hint stays behind from the picture before.
void TestFitWindow::hintNamesTheCommandForPicturesNotThirtyTwo() {
    QTemporaryDir folder;
    frmMain window;
    const QString clickTip = window.picTureD(0)->toolTip();
    QVERIFY(!clickTip.contains(QStringLiteral("Fit Picture")));
    QVERIFY(window.LoadSourcePictureFile(saved(folder, QStringLiteral("wide.png"), photo(40, 37))));
    const QString hint = window.picTureD(0)->toolTip();
    QVERIFY2(hint.contains(QStringLiteral("40 x 37")) &&
                 hint.contains(QStringLiteral("\"Fit Picture to 32 x 32...\"")),
             qPrintable(hint));
    QVERIFY(
        window.LoadSourcePictureFile(saved(folder, QStringLiteral("exact.png"), photo(32, 32))));
    QCOMPARE(window.picTureD(0)->toolTip(), clickTip);
}

// The test goes through the real menu entry and the real key, then rebuilds the expected picture
// from the file on its own.
void TestFitWindow::okPutsTheResultIntoTheSourceBox() {
    QTemporaryDir folder;
    auto window = ShownMainWindow();
    const QString path = saved(folder, QStringLiteral("photo.png"), photo(720, 477));
    QVERIFY(window->LoadSourcePictureFile(path));
    // Mapping the picture as loaded, before it is fitted, gives choices to compare with. Without
    // this first mapping, the last check could not tell whether the second one read new pixels.
    window->cmdClosest_Click();
    const auto choicesBefore = window->ColorChoice;

    // The handler is registered before the menu command, because that command is what opens the
    // window the handler answers.
    QObject scope;
    // Enter in the picture takes the result.
    WhenShown<FitWindow>(&scope,
                         [](FitWindow* fit) { QTest::keyClick(fit->Selector(), Qt::Key_Return); });
    useSourceMenu(*window, QStringLiteral("Fit Picture to 32 x 32..."));
    QTRY_VERIFY(!window->picTureD(0)->toolTip().contains(QStringLiteral("Fit Picture")));

    // No mode and no square were chosen, so this also fixes the defaults: Fill, with the square
    // where the window first puts it, and the back colour taken from the main window.
    const QImage expected = picture::FitPicture(picture::LoadForFit(path).picture,
                                                picture::FitMode::Fill, backOf(*window));
    QCOMPARE(surfaceOf(*window), expected);
    // Fitting changes the pixels in the box but not the file name, which still points to the
    // full-size photo.
    QCOMPARE(window->SourceFileName, path);
    // The mappings read the fitted picture.
    window->cmdClosest_Click();
    QVERIFY(window->ColorChoice != choicesBefore);
}

// Picture, tooltip and file name are recorded after the load, and all three must be the same after
// Escape.
void TestFitWindow::cancelChangesNothing() {
    QTemporaryDir folder;
    frmMain window;
    const QString path = saved(folder, QStringLiteral("photo.png"), photo(720, 477));
    QVERIFY(window.LoadSourcePictureFile(path));
    const QImage before = surfaceOf(window);
    const QString hint = window.picTureD(0)->toolTip();
    QObject scope;
    WhenShown<FitWindow>(&scope, [](FitWindow* fit) {
        // The mode is changed before Escape so that the test covers a window in which something
        // was chosen, not only one opened and closed again.
        fit->SetMode(picture::FitMode::Stretch);
        QTest::keyClick(fit->Selector(), Qt::Key_Escape);
    });
    // The checks follow without any waiting, so they rely on this call coming back only after the
    // window has closed.
    window.FitSourcePicture();
    QCOMPARE(surfaceOf(window), before);
    QCOMPARE(window.picTureD(0)->toolTip(), hint);
    QCOMPARE(window.SourceFileName, path);
}

// No file is loaded here, so the command works on the picture the main window starts with, and the
// file name must still be empty afterwards.
void TestFitWindow::builtInPictureFitsAsItIs() {
    frmMain window;
    const QImage builtIn = surfaceOf(window);
    QObject scope;
    // A default QSize is -1 x -1, so the size check also fails if the handler never ran.
    QSize shownSize;
    WhenShown<FitWindow>(&scope, [&](FitWindow* fit) {
        shownSize = fit->Result().size();
        fit->accept();
    });
    window.FitSourcePicture();
    QCOMPARE(shownSize, QSize(32, 32));
    // A 32 x 32 picture filled into 32 x 32 is itself.
    QCOMPARE(surfaceOf(window), builtIn);
    QVERIFY(window.SourceFileName.isEmpty());
}

// The steps build on each other: each block starts from the square the block before it left, so
// their order matters. The result is compared again after the first layout, the resize, the drag
// and the keys.
void TestFitWindow::draggingAndKeysMoveAndResizeTheSquare() {
    const QImage picture = photo(720, 477);
    const QRgb back = 0xFF204060;
    // The second argument is the size of the whole picture. Passing the picture's own size means
    // that nothing was reduced, so the square's numbers are plain photo pixels.
    FitWindow fit(picture, picture.size(), QStringLiteral("photo.png"), back);
    fit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fit));
    // The first square is as large as the photo's height allows: 477 wide and (720 - 477) / 2 =
    // 121.5 from the left, which puts its right edge at 598.5.
    PictureSelector* selector = fit.Selector();
    // The centred square at first, and its result.
    QCOMPARE(fit.Selection(), QRectF(121.5, 0, 477, 477));
    QCOMPARE(fit.Result(), picture::FitPicture(picture, picture::FitMode::Fill, back));

    // Shrink it from its top-left corner, then drag it by its middle.
    const QPoint corner = selector->WidgetPoint(QPointF(121.5, 0)).toPoint();
    // Points are given in picture pixels and turned into widget pixels by WidgetPoint. Moving the
    // corner 200 right and 200 down leaves a side of 477 - 200 = 277, while the opposite corner
    // stays where it is.
    QTest::mousePress(selector, Qt::LeftButton, Qt::NoModifier, corner);
    QTest::mouseMove(selector, selector->WidgetPoint(QPointF(321.5, 200)).toPoint());
    QTest::mouseRelease(selector, Qt::LeftButton, Qt::NoModifier,
                        selector->WidgetPoint(QPointF(321.5, 200)).toPoint());
    QRectF square = fit.Selection();
    // The mouse position is rounded to whole widget pixels, so the width gets a tolerance of 3.
    // The right edge is not under the mouse and must hold almost exactly.
    QVERIFY2(std::abs(square.width() - 277) < 3 && std::abs(square.right() - 598.5) < 0.01,
             qPrintable(QStringLiteral("%1 %2").arg(square.width()).arg(square.right())));
    QCOMPARE(fit.Result(), picture::FitPicture(picture, picture::FitMode::Fill, back, square));

    const QPoint middle = selector->WidgetPoint(square.center()).toPoint();
    // This offset is in widget pixels, while the check below is in picture pixels, so it asks only
    // for more than 50 and 30 instead of exact distances. The square starts near (321.5, 200),
    // which leaves room to move left and up.
    const QPoint moved = middle - QPoint(60, 40);
    QTest::mousePress(selector, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseMove(selector, moved);
    QTest::mouseRelease(selector, Qt::LeftButton, Qt::NoModifier, moved);
    const QRectF dragged = fit.Selection();
    // A press in the middle must move the square without resizing it, unlike the press on the
    // corner above.
    QCOMPARE(dragged.size(), square.size());
    QVERIFY(dragged.left() < square.left() - 50 && dragged.top() < square.top() - 30);
    // The result follows the drag at once, from the square as it is now.
    QCOMPARE(fit.Result(), picture::FitPicture(picture, picture::FitMode::Fill, back, dragged));

    // Arrow keys move by one result pixel; + and - resize about the centre.
    selector->setFocus();
    // The square becomes 32 result pixels across, so one result pixel is a 32nd of its side, about
    // 277 / 32 = 8.7 picture pixels here.
    const double step = dragged.width() / 32;
    QTest::keyClick(selector, Qt::Key_Right);
    QCOMPARE(fit.Selection().left(), dragged.left() + step);
    QTest::keyClick(selector, Qt::Key_Down);
    QCOMPARE(fit.Selection().top(), dragged.top() + step);
    // The centre is taken after both arrow moves, since it is the point that the resize keys must
    // keep. Only the direction of the change is checked here; the table of resize keys checks its
    // exact amount.
    const QPointF centre = fit.Selection().center();
    QTest::keyClick(selector, Qt::Key_Minus);
    QVERIFY(fit.Selection().width() < dragged.width());
    QVERIFY(std::abs(fit.Selection().center().x() - centre.x()) < 1e-6);
    const double smaller = fit.Selection().width();
    QTest::keyClick(selector, Qt::Key_Plus);
    QVERIFY(fit.Selection().width() > smaller);
    QVERIFY(std::abs(fit.Selection().center().x() - centre.x()) < 1e-6);
    QCOMPARE(fit.Result(),
             picture::FitPicture(picture, picture::FitMode::Fill, back, fit.Selection()));
    // The square never leaves the picture.
    for (int i = 0; i < 200; ++i) {
        // At the plain arrow step of about 8.7 pixels, 200 presses would ask for more than 1700,
        // far beyond the photo's 720. The square has to stop at exactly 0, neither short of the
        // edge nor past it.
        QTest::keyClick(selector, Qt::Key_Left, Qt::ShiftModifier);
    }
    QCOMPARE(fit.Selection().left(), 0.0);
}

// Each row pairs a key with the modifiers a real keyboard sends along with it, so that a modifier
// does not keep the key from working or change its step.
void TestFitWindow::resizeKeysTakeOneStepAsTyped_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The signed change of the whole width: 256 / 32 = 8 on each side gives 16, so the width ends
    // at 272 or 240.
    QTest::addColumn<double>("change");
    // The 256-pixel square makes one step 8 pixels, taken on both sides.
    QTest::newRow("+ as typed, with Shift")
        << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 16.0;
    QTest::newRow("+ on the keypad")
        << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 16.0;
    // On many layouts + is the shifted = key, so = without Shift must do the same as +.
    QTest::newRow("= without Shift") << int(Qt::Key_Equal) << Qt::KeyboardModifiers() << 16.0;
    QTest::newRow("-") << int(Qt::Key_Minus) << Qt::KeyboardModifiers() << -16.0;
    QTest::newRow("- on the keypad")
        << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::KeypadModifier) << -16.0;
}

void TestFitWindow::resizeKeysTakeOneStepAsTyped() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(double, change);
    const QImage picture = photo(720, 477);
    FitWindow fit(picture, picture.size(), QStringLiteral("photo.png"), 0xFF204060);
    // The square has room on every side: grown to 272 it runs from 92 to 364, inside the height of
    // 477. No edge can cut the step short, and the centre stays at 100 + 128 = 228.
    fit.SetSelection(QRectF(100, 100, 256, 256));
    QTest::keyClick(fit.Selector(), static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(fit.Selection().width(), 256 + change);
    QCOMPARE(fit.Selection().center(), QPointF(228, 228));
}

void TestFitWindow::dragHintShowsOnlyWithTheSquare() {
    const QImage picture = photo(720, 477);
    FitWindow fit(picture, picture.size(), QStringLiteral("photo.png"), 0xFF204060);
    // A child widget counts as visible only when its window is shown, so without this the hint
    // would read as hidden in every mode.
    fit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fit));
    const auto* hint = fit.findChild<QLabel*>(QStringLiteral("fitHint"));
    QVERIFY(hint != nullptr);
    // Fill comes first and last, so the hint has to come back after the other modes and not only
    // disappear.
    for (picture::FitMode mode : {picture::FitMode::Fill, picture::FitMode::Fit,
                                  picture::FitMode::Stretch, picture::FitMode::Fill}) {
        fit.SetMode(mode);
        QCOMPARE(hint->isVisible(), mode == picture::FitMode::Fill);
    }
    // A screen reader names the picture area, which has no caption of its own.
    QVERIFY(!fit.Selector()->accessibleName().isEmpty());
}

// The modes are changed by clicking the buttons, and the mode, the result, the selector and both
// preview labels are checked after each click.
void TestFitWindow::modesGiveTheirResults() {
    const QImage picture = photo(720, 477);
    const QRgb back = 0xFF204060;
    FitWindow fit(picture, picture.size(), QStringLiteral("photo.png"), back);
    fit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fit));
    // The window starts in Fill, so Fill comes last: that way each click really changes the mode.
    // A click on a radio button that is already checked would prove nothing.
    for (picture::FitMode mode :
         {picture::FitMode::Fit, picture::FitMode::Stretch, picture::FitMode::Fill}) {
        auto* button =
            fit.findChild<QRadioButton*>(QStringLiteral("fitMode%1").arg(static_cast<int>(mode)));
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(fit.Mode(), mode);
        QCOMPARE(fit.Result(), picture::FitPicture(picture, mode, back, fit.Selection()));
        QCOMPARE(fit.Selector()->SelectionEnabled(), mode == picture::FitMode::Fill);
        const auto* actual = fit.findChild<QLabel*>(QStringLiteral("fitResult1x"));
        const auto* enlarged = fit.findChild<QLabel*>(QStringLiteral("fitResult8x"));
        // The format of a pixmap depends on the platform, so both previews are converted to one
        // fixed format before their pixels are compared.
        QCOMPARE(actual->pixmap().toImage().convertToFormat(QImage::Format_RGB32), fit.Result());
        const QImage big = enlarged->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(big.size(), QSize(256, 256));
        // The point (47, 72) is the last column and the first row of the 8 x 8 block that stands
        // for result pixel (5, 9). Smooth scaling would blend colours at such a block edge; plain
        // enlarging keeps them exact.
        QCOMPARE(big.pixel(8 * 5 + 7, 8 * 9), fit.Result().pixel(5, 9));
    }
    // Fit leaves the back colour above and below the photo.
    fit.SetMode(picture::FitMode::Fit);
    // A 720 x 477 photo scaled to 32 wide is about 477 * 32 / 720 = 21 rows high, so about 11 rows
    // are left over, and the top row is one of them.
    QCOMPARE(fit.Result().pixel(16, 0), back);
}

// The window may hold a reduced copy of a large photo, yet it names the square in the pixels of
// the whole one. The rows cover both orientations, no reduction, and a square that touches the far
// edges.
void TestFitWindow::squareIsNamedInTheWholePicturesPixels_data() {
    QTest::addColumn<QSize>("reduced");
    QTest::addColumn<QSize>("whole");
    QTest::addColumn<QRectF>("square"); // in the reduced picture's pixels, or null: centred
    QTest::addColumn<QRectF>("expected");
    // 4000 * 2048 / 6000 = 1365.3 rounds down; the full-height square is still 4000 high.
    QTest::newRow("camera photo, centred")
        << QSize(2048, 1365) << QSize(6000, 4000) << QRectF() << QRectF(1000, 0, 4000, 4000);
    // Here the width is the shorter side, so the square fills it and starts (6000 - 4000) / 2 =
    // 1000 from the top.
    QTest::newRow("portrait, centred")
        << QSize(1365, 2048) << QSize(4000, 6000) << QRectF() << QRectF(0, 1000, 4000, 4000);
    QTest::newRow("unreduced") << QSize(720, 477) << QSize(720, 477) << QRectF(100, 100, 256, 256)
                               << QRectF(100, 100, 256, 256);
    // The square ends at 1848 + 200 = 2048 and 1165 + 200 = 1365, right in the corner. One reduced
    // pixel is 6000 / 2048 = 2.93 whole ones, so its side is about 585.9.
    QTest::newRow("at the far corner")
        << QSize(2048, 1365) << QSize(6000, 4000) << QRectF(1848, 1165, 200, 200)
        << QRectF(6000 - 200 * 6000.0 / 2048, 4000 - 200 * 6000.0 / 2048, 200 * 6000.0 / 2048,
                  200 * 6000.0 / 2048);
}

void TestFitWindow::squareIsNamedInTheWholePicturesPixels() {
    QFETCH(QSize, reduced);
    QFETCH(QSize, whole);
    QFETCH(QRectF, square);
    QFETCH(QRectF, expected);
    const QImage picture = photo(reduced.width(), reduced.height());
    FitWindow fit(picture, whole, QStringLiteral("photo.png"), 0xFF204060);
    // A null rectangle in the table means that the window's own centred square is kept.
    if (!square.isNull()) {
        fit.SetSelection(square);
    }
    // Within one pixel of the whole picture, as the reduced picture's pixels are bigger;
    // a side that spans the whole picture is exact.
    const QRectF got = fit.WholeSelection();
    // Scaling alone would give 1365 * 6000 / 2048 = 3999.02 for the camera photo, which is within
    // one pixel but wrong. A square as long as the shorter side must therefore match exactly.
    const bool spans = expected.width() == std::min(whole.width(), whole.height());
    QVERIFY2(std::abs(got.left() - expected.left()) < 1 &&
                 std::abs(got.top() - expected.top()) < 1 &&
                 (spans ? got.width() == expected.width()
                        : std::abs(got.width() - expected.width()) < 1) &&
                 got.height() == got.width(),
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(got.left())
                            .arg(got.top())
                            .arg(got.width())
                            .arg(got.height())));
    // Called before the label is read, so that its text belongs to the square just set.
    fit.UpdateResult();
    const auto* text = fit.findChild<QLabel*>(QStringLiteral("fitSelection"));
    QVERIFY(text != nullptr);
    // The text shows whole numbers; the corner row reads 586 x 586 from (5414, 3414). Here the
    // one-pixel tolerance no longer applies: the window's rounding has to agree with the rounding
    // of the expected values.
    QCOMPARE(text->text(), QStringLiteral("Square: %1 x %1 pixels from (%2, %3)")
                               .arg(std::lround(expected.width()))
                               .arg(std::lround(expected.left()))
                               .arg(std::lround(expected.top())));
}

// The macro supplies main() with the application object the widgets need. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFitWindow)
#include "test_fit_window.moc"
