/*
 * Holds the real main window to a table of expected controls, with positions in twips, then checks
 * its start state and what it does on clicks and on closing. The layout and start-state tests take
 * a visible window from ShownMainWindow; the closing tests create theirs with new, because that
 * window deletes itself. A preview click after a mapping command opens a chart, which the tests
 * reach through frmTemplate::Existing(). The chart is shared state that outlives the main window,
 * so cleanup() removes it after each test function.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

#include "app/frmMain.h"
#include "dialogs/CdlgEx.h"
#include "platform/RandomGenerator.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;

namespace {

// The window's controls as its description gives them, positions in twips.
struct Control {
    // The object name findChild looks up. It is a plain pointer, so whatever it points to must
    // live at least as long as the row.
    const char* name;
    const char* text; // nullptr for a picture box
    int left;
    int top;
    int width;
    int height;
    // Compared with isVisible(), which is also false for a child of a hidden window, so the window
    // has to be shown before the table is checked.
    bool shown;
    // Labels and hidden controls have numbers too: the 36 rows use 0 to 35, each once. Adding a
    // control means keeping the numbers unique, or the sorted focus order becomes ambiguous.
    int tab;
    bool takesFocus; // labels never take the focus
};

// Returns a fresh table on each call: 20 rows written out here, then 16 rows computed for the
// previews. Callers may filter or sort their copy freely.
std::vector<Control> controls() {
    std::vector<Control> table{
        {"Label8", "Saturday, October 12, 2001.  6:47 PM EST.", 120, 120, 5175, 255, true, 35,
         false},
        {"picTureD(0)", nullptr, 360, 600, 510, 510, true, 1, true},
        {"cmdClosest", "&Closest Color", 240, 1560, 1455, 495, true, 17, true},
        {"lblBest", "", 240, 2760, 1455, 1095, true, 18, false},
        {"cmdClosestTwo", "&Semi-Random (Speckly)", 360, 2160, 1215, 495, true, 19, true},
        {"Label1", "Cell Side:", 360, 4440, 1215, 255, true, 20, false},
        {"Label2", "Cell Font Size:", 3000, 4440, 1215, 255, true, 21, false},
        {"Label3", "Between Cells:", 360, 4680, 1215, 255, true, 22, false},
        {"Label4", "Template BG Color:", 1200, 5040, 1575, 255, false, 23, false},
        {"txtCellSide", "12", 1680, 4440, 495, 285, true, 24, true},
        {"txtCellFontSize", "7", 4320, 4440, 495, 285, true, 25, true},
        {"txtCellBetween", "2", 1680, 4680, 495, 285, true, 26, true},
        {"txtR", "30", 1320, 5280, 375, 285, false, 27, true},
        {"txtG", "30", 1800, 5280, 375, 285, false, 28, true},
        {"txtB", "30", 2280, 5280, 375, 285, false, 29, true},
        {"Label5", "R", 1320, 5640, 375, 255, false, 30, false},
        {"Label6", "G", 1800, 5640, 375, 255, false, 31, false},
        {"Label7", "B", 2280, 5640, 375, 255, false, 32, false},
        {"chkNumbers", "Numbers", 3480, 4800, 1095, 255, true, 33, true},
        {"chkQuarters", "Split template into quarters", 2760, 5520, 2175, 255, false, 34, true},
    };
    // The previews: four by four, 840 twips apart, palette 1 at the top left.
    static const std::vector<QByteArray> previewNames = [] {
        // The rows keep pointers into these byte arrays, so the names are built once and stay
        // alive for the whole run. A local vector would leave the returned table with dangling
        // names.
        std::vector<QByteArray> names;
        for (int n = 1; n <= 16; ++n) {
            names.push_back("picTureD(" + QByteArray::number(n) + ")");
        }
        return names;
    }();
    // Column and row come from n - 1. For n = 6 that is 5, so column 5 % 4 = 1 and row 5 / 4 = 1,
    // which gives left 2880 and top 1440. Tab numbers equal n except for the first preview: it
    // takes 0, because picTureD(0) already has 1.
    for (int n = 1; n <= 16; ++n) {
        table.push_back({previewNames[static_cast<std::size_t>(n - 1)].constData(), nullptr,
                         2040 + 840 * ((n - 1) % 4), 600 + 840 * ((n - 1) / 4), 510, 510, true,
                         n == 1 ? 0 : n, true});
    }
    return table;
}

// Fifteen twips make one pixel at 96 dots per inch. The table's measures are multiples of 15, so
// the integer division loses nothing: a picture box of 510 twips becomes 34 pixels, which is 32
// for the picture and one on each side for the border.
QRect pixels(const Control& control) {
    return {control.left / 15, control.top / 15, control.width / 15, control.height / 15};
}

// Tries the widget classes in turn; QAbstractButton covers both the push buttons and the check
// boxes. Any other widget gives a null string, which is why picture boxes have no text in the
// table and are tested by their type instead.
QString textOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        return box->text();
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as test functions in the order of declaration, except cleanup(),
// which it calls after each of them.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void controlsStandWhereTheDescriptionPutsThem();
    void resizingMovesNothing();
    void focusFollowsTheTabNumbers();
    void checkBoxesHaveTheBoxOnTheRight();
    void labelsAreAlignedAsDescribed();
    void sourceBoxShowsTheBuiltInPicture();
    void startsWithEmptyPreviewsAndNoResults();
    void loadingReseedsTheGenerator();
    void pictureBoxClicksGoByIndex();
    void closingTheMainWindowLeavesTheDesignViewOpen();
    void theProgramEndsWhenItsLastWindowIsClosed();
};

// Also runs when a check has failed and left its test function early, so a chart cannot leak into
// the next test. Deleting a null pointer does nothing, so tests without a chart need no special
// case.
void TestMainWindow::cleanup() {
    delete frmTemplate::Existing();
}

void TestMainWindow::controlsStandWhereTheDescriptionPutsThem() {
    auto window = testing::ShownMainWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tessarine"));
    QCOMPARE(window->size(), QSize(363, 391));
    // A layout would take over the geometry of the children, while the positions here are fixed
    // numbers.
    QVERIFY(window->layout() == nullptr);
    const std::vector<Control> table = controls();
    QCOMPARE(table.size(), std::size_t{36});
    for (const Control& control : table) {
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(control.name));
        QVERIFY2(widget != nullptr, control.name);
        // findChild searches the whole tree, and geometry() is relative to the parent. A control
        // nested in another container could have matching numbers yet stand elsewhere, so the
        // parent is checked first.
        QVERIFY2(widget->parentWidget() == window.get(), control.name);
        QCOMPARE(widget->geometry(), pixels(control));
        QCOMPARE(widget->isVisible(), control.shown);
        if (control.text != nullptr) {
            QCOMPARE(textOf(widget), QString::fromUtf8(control.text));
        } else {
            QVERIFY2(qobject_cast<platform::PictureBox*>(widget) != nullptr, control.name);
        }
    }
    // The named members are the controls of the table.
    QCOMPARE(window->cmdClosest->objectName(), QStringLiteral("cmdClosest"));
    QCOMPARE(window->chkQuarters->objectName(), QStringLiteral("chkQuarters"));
    // Index 0 is the source box and 1 to 16 are the previews, one for each palette.
    for (int index = 0; index <= 16; ++index) {
        QCOMPARE(window->picTureD(index)->objectName(), QStringLiteral("picTureD(%1)").arg(index));
        QCOMPARE(window->picTureD(index)->Index(), index);
    }
    // The accessor answers an index just outside 0 to 16 with null.
    QVERIFY(window->picTureD(-1) == nullptr);
    QVERIFY(window->picTureD(17) == nullptr);
    QVERIFY(window->chkNumbers->isChecked());
    QVERIFY(!window->chkQuarters->isChecked());
}

void TestMainWindow::resizingMovesNothing() {
    auto window = testing::ShownMainWindow();
    // One size larger than the starting size, one too small to show all the controls, then the
    // starting size again, so a shift that builds up over several resizes would show as well.
    for (const QSize size : {QSize(700, 650), QSize(120, 90), QSize(363, 391)}) {
        window->resize(size);
        // Lets posted events, such as layout requests, run before the geometry is read.
        QCoreApplication::processEvents();
        for (const Control& control : controls()) {
            auto* widget = window->findChild<QWidget*>(QString::fromLatin1(control.name));
            QCOMPARE(widget->geometry(), pixels(control));
        }
    }
}

void TestMainWindow::focusFollowsTheTabNumbers() {
    auto window = testing::ShownMainWindow();
    std::vector<Control> expected;
    for (const Control& control : controls()) {
        if (control.shown && control.takesFocus) {
            expected.push_back(control);
        }
    }
    // Sorts by the tab member alone. The gaps left by labels and hidden controls do not matter, as
    // only the relative order is used; picTureD(1) comes first with 0 and picTureD(0) second with
    // 1.
    std::ranges::sort(expected, {}, &Control::tab);
    // The first control has the focus as soon as the window is shown, before any key is pressed.
    QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(expected[0].name));
    // Tab walks the whole order and comes back to the first control.
    for (std::size_t step = 1; step <= expected.size(); ++step) {
        // The focus widget is asked for again at each step, since the key has to go to the control
        // that the previous Tab reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // There are 23 controls in the order, so at step 23 the remainder is 0 and the focus must
        // be back on the first.
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 QString::fromLatin1(expected[step % expected.size()].name));
    }
}

void TestMainWindow::checkBoxesHaveTheBoxOnTheRight() {
    auto window = testing::ShownMainWindow();
    for (QCheckBox* box : {window->chkNumbers, window->chkQuarters}) {
        QStyleOptionButton option;
        // Copies the widget's rectangle, layout direction and font metrics into the option. The
        // style works out both rectangles from these, so the test measures where things are drawn
        // instead of reading a property.
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QRect caption =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        QVERIFY2(indicator.left() > box->width() / 2, qPrintable(box->objectName()));
        QVERIFY2(caption.right() <= indicator.left(), qPrintable(box->objectName()));
    }
}

void TestMainWindow::labelsAreAlignedAsDescribed() {
    auto window = testing::ShownMainWindow();
    for (QLabel* label : {window->Label8, window->lblBest, window->Label4, window->Label5,
                          window->Label6, window->Label7}) {
        // Testing a single flag leaves the vertical part of the alignment open.
        QVERIFY2(label->alignment() & Qt::AlignHCenter, qPrintable(label->objectName()));
    }
    for (QLabel* label : {window->Label1, window->Label2, window->Label3}) {
        QVERIFY2(label->alignment() & Qt::AlignRight, qPrintable(label->objectName()));
    }
    QVERIFY(window->lblBest->wordWrap());
    // Each caption fits its fixed box, however wide the default font is.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Asks for the room the text would take with the label's own alignment. Just the width is
        // compared below, so a caption may not be cut off at the sides; lblBest is still empty
        // here and passes with no width.
        const QRect needed = label->fontMetrics().boundingRect(
            label->contentsRect(), static_cast<int>(label->alignment()), label->text());
        QVERIFY2(needed.width() <= label->contentsRect().width(), qPrintable(label->objectName()));
    }
}

void TestMainWindow::sourceBoxShowsTheBuiltInPicture() {
    QFile resource(QStringLiteral(":/tessarine/builtin.jpg"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray jpeg = resource.readAll();
    // A progressive JPEG: its frame header is SOF2 (FF C2).
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QVERIFY(jpeg.contains("\xFF\xC2"));
    // The expected pixels are decoded from the same resource, so replacing the picture needs no
    // new colour values here. RGB32 makes each pixel opaque, which lets it be compared directly
    // with the grabbed image.
    const QImage picture = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(32, 32));

    auto window = testing::ShownMainWindow();
    platform::PictureBox* source = window->picTureD(0);
    // grab() renders the whole widget, border included, while GetPixel counts from the picture's
    // own corner. That is why the screen coordinates below are one higher.
    const QImage screen = source->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb expected = picture.pixel(x, y);
            QCOMPARE(source->GetPixel(x, y), platform::FromQRgb(expected));
            // On the screen one picture pixel is one screen pixel, inside the border.
            QCOMPARE(screen.pixel(x + 1, y + 1), expected);
            colours.insert(expected);
        }
    }
    // Of the 1024 pixels more than 200 must differ in colour. With a nearly plain picture, the
    // loop above would also pass if rows and columns were swapped.
    QVERIFY2(colours.size() > 200, "the built-in picture should be colourful");
}

void TestMainWindow::startsWithEmptyPreviewsAndNoResults() {
    auto window = testing::ShownMainWindow();
    for (int p = 1; p <= 16; ++p) {
        platform::PictureBox* preview = window->picTureD(p);
        const RGBValue back = platform::FromQRgb(preview->BackColor().rgb());
        // The empty previews take the theme's Base colour, so no fixed colour is assumed here.
        QCOMPARE(preview->BackColor(), preview->palette().color(QPalette::Base));
        const QImage screen = preview->grab().toImage();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                QCOMPARE(preview->GetPixel(x, y), back);
                QCOMPARE(screen.pixel(x + 1, y + 1), preview->BackColor().rgb());
            }
        }
    }
    QVERIFY(window->lblBest->text().isEmpty());
    // The load step filled the palettes: palette 1, colour 1 is red 245, green 2, blue 7.
    QCOMPARE(window->PaletteColors(1, 1), 459509);
    // These optionals stay empty until a command fills them: a mapping click sets ColorChoice and
    // PaletteError, and building a chart sets CellSide.
    QVERIFY(!window->ColorChoice.has_value());
    QVERIFY(!window->PaletteError.has_value());
    QVERIFY(!window->CellSide.has_value());
    QVERIFY(!window->CellFontSize.has_value());
    QVERIFY(!window->CellBetween.has_value());
    QVERIFY(!window->TemplateBackColor.has_value());
    QVERIFY(window->FileDialog == nullptr);
}

void TestMainWindow::loadingReseedsTheGenerator() {
    constexpr std::uint64_t Seed = 7;
    platform::ProgramRandom().Seed(Seed);
    // Constructing the window is enough to run the load step; it is not shown.
    const frmMain window;
    // After the load step the generator no longer follows the sequence of the fixed seed.
    platform::RandomGenerator seeded(Seed);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        // Adds one for each pair of draws that differs. Had the generator kept to the sequence of
        // Seed, the sum would be 0. The limit of 90 out of 100 leaves room for a few chance
        // matches.
        differences += platform::ProgramRandom().NextUniform() != seeded.NextUniform() ? 1 : 0;
    }
    QVERIFY(differences > 90);
}

void TestMainWindow::pictureBoxClicksGoByIndex() {
    auto window = testing::ShownMainWindow();
    test::FakeSystem system;
    // Put in place before the click, so the window uses a dialog that talks to the fake system,
    // which records the calls, and no real file dialog blocks the test.
    window->FileDialog = std::make_unique<dialogs::CdlgEx>(system);
    window->cmdClosest->click();
    QVERIFY(window->ColorChoice.has_value());

    // A preview builds the chart of its palette and opens no dialog.
    QTest::mouseClick(window->picTureD(5), Qt::LeftButton);
    QVERIFY(system.openFileCalls.empty());
    QVERIFY(frmTemplate::Existing() != nullptr);
    QVERIFY(frmTemplate::Existing()->isVisible());
    QVERIFY(window->CellSide.has_value());
    // The chart has to go before the next click, or the null check at the end could not tell
    // whether the source box had built one.
    delete frmTemplate::Existing();

    // The source box opens the file dialog (cancelled here) and builds no chart.
    QTest::mouseClick(window->picTureD(0), Qt::LeftButton);
    QCOMPARE(system.openFileCalls.size(), std::size_t{1});
    QVERIFY(frmTemplate::Existing() == nullptr);
}

void TestMainWindow::closingTheMainWindowLeavesTheDesignViewOpen() {
    // Held by QPointer, which becomes null when the window deletes itself. An owning smart pointer
    // would delete it a second time.
    QPointer<frmMain> window = new frmMain;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    window->cmdClosest->click();
    QTest::mouseClick(window->picTureD(1), Qt::LeftButton);
    QPointer<frmTemplate> chart = frmTemplate::Existing();
    QVERIFY(chart != nullptr);
    QVERIFY(window->close());
    // The deletion happens through the event loop after close() has returned, so the check is
    // repeated until it holds.
    QTRY_VERIFY(window.isNull()); // deleted on close
    QVERIFY(chart != nullptr);
    QVERIFY(chart->isVisible());
}

void TestMainWindow::theProgramEndsWhenItsLastWindowIsClosed() {
    QPointer<frmMain> window = new frmMain;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    window->cmdClosest->click();
    QTest::mouseClick(window->picTureD(1), Qt::LeftButton);
    QPointer<frmTemplate> chart = frmTemplate::Existing();
    QVERIFY(chart != nullptr);

    // In the event loop, as in the program: the main window is closed first, the chart a
    // moment later. The loop ends when the last window is closed, and only then.
    bool lastWindowClosed = false;
    // Starts as true so that the check at the end fails if the signal never arrives.
    bool chartOpenThen = true;
    const QMetaObject::Connection ended =
        connect(qApp, &QGuiApplication::lastWindowClosed, this, [&] {
            lastWindowClosed = true;
            // Records the chart's state at the moment of the signal. If closing the main window
            // alone raised it, the chart would still be visible and the test would fail.
            chartOpenThen = chart != nullptr && chart->isVisible();
        });
    // Fires once exec() is running, since a timer needs the loop. The window is the context
    // object, so the call is dropped if the window is already gone.
    QTimer::singleShot(0, window.data(), [&] { window->close(); });
    QTimer::singleShot(200, chart.data(), [&] { chart->close(); });
    // A program that never ends is a failure, not a hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Exit code 2 sets a timeout apart from the normal end, for which the status must be 0.
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    watchdog.start(10000);
    const int status = QApplication::exec();
    // The lambda refers to local variables, so the connection must not outlive this function.
    disconnect(ended);
    QVERIFY2(lastWindowClosed, "the event loop ended before the last window was closed");
    QVERIFY(!chartOpenThen);
    QVERIFY(window.isNull());
    QCOMPARE(status, 0);
}

// Creates the QApplication that widgets need and runs the class. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
