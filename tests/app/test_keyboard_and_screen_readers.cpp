// The main window without a mouse: what a screen reader finds in it (names, roles, the
// press action, the error figures, the sentence) and what the keyboard does (the focus
// order, Space and Return on a picture box, its focus frame, the whole job from loading
// a picture to closing its chart).
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/DesktopSession.h"
#include "app/FitWindow.h"
#include "app/frmMain.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;
using namespace tessarine::testing;

namespace {

// Stops the whole program when a widget has no interface, so callers can use the result without a
// null check.
QAccessibleInterface* accessibleOf(QWidget* widget) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(widget);
    if (found == nullptr) {
        qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
    }
    return found;
}

// Triggers the action as a screen reader does, with no mouse or key event. A failed QVERIFY
// returns only from this helper, so the calling test goes on, but the failure is still recorded.
void press(QWidget* widget) {
    QAccessibleActionInterface* actions = accessibleOf(widget)->actionInterface();
    QVERIFY(actions != nullptr);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
}

// Red grows with x and green with y, in steps of 8 from 0 to 31 * 8 = 248, so every pixel differs.
// The file lives only as long as the caller's folder object.
QString savedPicture(const QTemporaryDir& folder) {
    QImage picture(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            picture.setPixel(x, y, qRgb(x * 8, y * 8, 128));
        }
    }
    const QString path = folder.filePath(QStringLiteral("ramp.png"));
    if (!picture.save(path)) {
        qFatal("could not write the fixture");
    }
    return path;
}

// Returns the widget that has the focus after the key, which may be null. Focus changes only take
// effect in an active window, so the callers show theirs first.
QWidget* tabFrom(QWidget* focused) {
    QTest::keyClick(focused, Qt::Key_Tab);
    return QApplication::focusWidget();
}

} // namespace

// The tests reach the windows in two ways: through the QAccessible interfaces, as a screen reader
// does, and through key events sent to the focused widget. What a press or a key did is then read
// from the main window or from the chart that frmTemplate::Existing() returns. That chart is one
// for the whole program, so it is closed after each test.
class KeyboardAndScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CloseDesignView(); }

    void everyControlHasANameAndARole() {
        frmMain window;
        struct Expected {
            QWidget* control;
            QString name;
            QAccessible::Role role;
        };
        // The name of lblBest is empty because it is the label's text, and there is no sentence
        // before the first mapping.
        std::vector<Expected> expected = {
            {window.picTureD(0), QStringLiteral("Source picture"), QAccessible::Button},
            {window.cmdClosest, QStringLiteral("Closest Color"), QAccessible::Button},
            {window.cmdClosestTwo, QStringLiteral("Semi-Random (Speckly)"), QAccessible::Button},
            {window.txtCellSide, QStringLiteral("Cell Side:"), QAccessible::EditableText},
            {window.txtCellFontSize, QStringLiteral("Cell Font Size:"), QAccessible::EditableText},
            {window.txtCellBetween, QStringLiteral("Between Cells:"), QAccessible::EditableText},
            {window.chkNumbers, QStringLiteral("Numbers"), QAccessible::CheckBox},
            {window.lblBest, QString(), QAccessible::StaticText},
        };
        // The 16 previews follow one pattern, so they are added in a loop; box 0 is the source
        // picture and has its own entry above.
        for (int p = 1; p <= 16; ++p) {
            expected.push_back(
                {window.picTureD(p), QStringLiteral("Palette %1").arg(p), QAccessible::Button});
        }
        QCOMPARE(accessibleOf(&window)->role(), QAccessible::Window);
        QCOMPARE(accessibleOf(&window)->text(QAccessible::Name), QStringLiteral("Tessarine"));
        for (const Expected& control : expected) {
            QAccessibleInterface* seen = accessibleOf(control.control);
            QCOMPARE(seen->text(QAccessible::Name), control.name);
            QCOMPARE(seen->role(), control.role);
        }
        // Every control that takes the focus is named: nothing is an unnamed filler.
        for (QWidget* child : window.findChildren<QWidget*>()) {
            // This window is never shown, so isVisible() would be false for every child.
            // isVisibleTo() asks whether the child would be seen if the window were shown, which
            // leaves out the hidden controls.
            if (child->isVisibleTo(&window) && child->focusPolicy() != Qt::NoFocus) {
                QVERIFY2(!accessibleOf(child)->text(QAccessible::Name).isEmpty(),
                         qPrintable(child->objectName()));
                // Client is the role Qt gives a plain widget that states none, so finding it here
                // means that a focusable control was left without a real role.
                QVERIFY(accessibleOf(child)->role() != QAccessible::Client);
            }
        }
    }

    // Reads the children the way a screen reader does, by index, and compares the list with the
    // controls known to be hidden and shown.
    void hiddenControlsLeaveTheAccessibilityTree() {
        frmMain window;
        window.show();
        QAccessibleInterface* main = accessibleOf(&window);
        QCOMPARE(main->role(), QAccessible::Window);
        QList<QObject*> seen;
        for (int i = 0; i < main->childCount(); ++i) {
            QAccessibleInterface* child = main->child(i);
            QVERIFY(child != nullptr);
            // Both directions must agree: if child() skips the hidden controls, indexOfChild() has
            // to skip them too, or a screen reader would land on the wrong control.
            QCOMPARE(main->indexOfChild(child), i);
            seen.append(child->object());
        }
        const QList<QWidget*> hidden = {window.txtR,   window.txtG,       window.txtB,
                                        window.Label4, window.Label5,     window.Label6,
                                        window.Label7, window.chkQuarters};
        for (QWidget* control : hidden) {
            QVERIFY2(!seen.contains(control), qPrintable(control->objectName()));
        }
        // Everything shown is still there: the 17 boxes and the 11 other shown controls.
        QCOMPARE(seen.size(), 17 + 11);
        for (int box = 0; box <= 16; ++box) {
            QVERIFY(seen.contains(window.picTureD(box)));
        }
        for (QWidget* control : std::initializer_list<QWidget*>{
                 window.Label8, window.cmdClosest, window.lblBest, window.cmdClosestTwo,
                 window.txtCellSide, window.chkNumbers}) {
            QVERIFY(seen.contains(control));
        }

        // The fit window's drag hint is there only with the square.
        FitWindow fit(QImage(64, 48, QImage::Format_RGB32), QSize(64, 48), QStringLiteral("p"),
                      0xFF000000);
        fit.show();
        const QWidget* hint = fit.findChild<QWidget*>(QStringLiteral("fitHint"));
        QVERIFY(hint != nullptr);
        // Walks the dialog's children afresh on each call, because the list must change with the
        // mode.
        const auto hintSeen = [&] {
            QAccessibleInterface* dialog = accessibleOf(&fit);
            for (int i = 0; i < dialog->childCount(); ++i) {
                if (dialog->child(i)->object() == hint) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(hintSeen());
        // Stretch has no square to drag, so the hint must leave the tree and not merely be
        // invisible on screen.
        fit.SetMode(picture::FitMode::Stretch);
        QVERIFY(!hintSeen());
        QCOMPARE(accessibleOf(&fit)->role(), QAccessible::Dialog);
    }

    void tooltipsSayWhatAClickDoes() {
        frmMain window;
        QCOMPARE(window.picTureD(0)->toolTip(), QStringLiteral("Click to load another picture"));
        // Before any mapping a click on a preview shows nothing, and its tooltip says so.
        QCOMPARE(window.picTureD(7)->toolTip(),
                 QStringLiteral("Palette 7. Map the picture first (Closest Color or "
                                "Semi-Random), then click here to open its chart."));
        // Calls the handler directly, as only the tooltip after a mapping matters here and not how
        // the button was pressed.
        window.cmdClosest_Click();
        QCOMPARE(window.picTureD(7)->toolTip(),
                 QStringLiteral("Click to open the chart of palette 7"));
    }

    void previewsDescribeTheirErrorAfterAMapping() {
        frmMain window;
        window.show();
        QTest::mouseClick(window.cmdClosest, Qt::LeftButton);

        QVERIFY(window.PaletteError.has_value());
        for (int p = 1; p <= 16; ++p) {
            // One decimal, without an exponent: an error of 3.14159 would be read as "Error 3.1".
            const QString figure = QString::number((*window.PaletteError)(p), 'f', 1);
            QCOMPARE(accessibleOf(window.picTureD(p))->text(QAccessible::Description),
                     QStringLiteral("Error ") + figure);
        }
        // The sentence is the label's name, read afresh after every mapping.
        QAccessibleInterface* sentence = accessibleOf(window.lblBest);
        QVERIFY(sentence->text(QAccessible::Name)
                    .startsWith(QStringLiteral("I think the most accurate palette would be ")));
        QCOMPARE(sentence->text(QAccessible::Name), window.lblBest->text());
        // The text is cleared first so that the second mapping has to write it again. The
        // interface was fetched before that, so it must read the label each time and not keep an
        // old name.
        window.lblBest->setText(QString());
        QTest::mouseClick(window.cmdClosestTwo, Qt::LeftButton);
        QCOMPARE(sentence->text(QAccessible::Name), window.lblBest->text());
        QVERIFY(!window.lblBest->text().isEmpty());
    }

    // Checks the press action of both kinds of box: a preview, before and after a mapping, and the
    // source picture with its file dialog.
    void pressActionDoesWhatAClickDoes() {
        frmMain window;
        window.show();
        // Before a mapping a preview's press, like its click, shows nothing.
        press(window.picTureD(5));
        QCOMPARE(frmTemplate::Existing(), nullptr);

        QTest::mouseClick(window.cmdClosest, Qt::LeftButton);
        press(window.picTureD(5));
        // Taken after the press, since that is what creates the chart. The caption checked below
        // shows that it belongs to the pressed preview and not to another one.
        QPointer<frmTemplate> chart = frmTemplate::Existing();
        QVERIFY(chart);
        QCOMPARE(chart->Label(chart::LabelId::Colors(0)).caption, QStringLiteral("Palette 5/16"));
        CloseDesignView();

        // The source picture's press opens the file dialog, which loads the picture.
        QTemporaryDir folder;
        const QString path = savedPicture(folder);
        // Set up before the press, because the press opens the dialog and the file name is checked
        // right after it returns.
        WhenShown<QFileDialog>(&window,
                               [path](QFileDialog* dialog) { TypeNameAndAccept(dialog, path); });
        press(window.picTureD(0));
        QCOMPARE(window.SourceFileName, path);
    }

    // Goes once round the whole circle and ends where it began, so a control that is missing,
    // extra or out of place shows up at the first wrong stop.
    void tabVisitsTheControlsInTheirOrder() {
        auto window = ShownMainWindow();
        QCOMPARE(QApplication::focusWidget(), window->picTureD(1));
        // The focus starts on preview 1, and the source picture is the next stop, before preview
        // 2. With the 15 other previews, the six controls and the return to preview 1, that makes
        // 23 Tab presses.
        std::vector<QWidget*> order = {window->picTureD(0)};
        for (int p = 2; p <= 16; ++p) {
            order.push_back(window->picTureD(p));
        }
        for (QWidget* control : {static_cast<QWidget*>(window->cmdClosest),
                                 static_cast<QWidget*>(window->cmdClosestTwo),
                                 static_cast<QWidget*>(window->txtCellSide),
                                 static_cast<QWidget*>(window->txtCellFontSize),
                                 static_cast<QWidget*>(window->txtCellBetween),
                                 static_cast<QWidget*>(window->chkNumbers)}) {
            order.push_back(control);
        }
        order.push_back(window->picTureD(1));
        QWidget* focused = window->picTureD(1);
        for (QWidget* next : order) {
            focused = tabFrom(focused);
            QCOMPARE(focused, next);
        }
    }

    // The same window is grabbed before, during and after the keyboard focus, and the pictures are
    // compared. The first grab must therefore come before any key is sent.
    void focusFrameFollowsTheKeyboardOnly() {
        auto window = ShownMainWindow();
        platform::PictureBox* first = window->picTureD(1);
        platform::PictureBox* source = window->picTureD(0);
        // The window opens with the focus on the first preview and no frame anywhere.
        QVERIFY(first->hasFocus());
        QVERIFY(!first->FocusFrameShown());
        const QImage untouched = window->grab().toImage();

        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(source->hasFocus());
        QVERIFY(source->FocusFrameShown());
        // The frame is a widget of its own, a descendant of the window and not part of the box's
        // drawing. It is found by a name built from that of its box.
        auto* frame = window->findChild<QWidget*>(QStringLiteral("picTureD(0) focus frame"));
        QVERIFY(frame != nullptr);
        QVERIFY(frame->isVisible());
        // The frame lies around the box and never over it: the box's pixels are the same
        // with and without it, and the frame is seen around them.
        QVERIFY(!frame->mask().translated(frame->pos()).intersects(source->geometry()));
        const QImage framed = window->grab().toImage();
        const QRect box = source->geometry();
        QCOMPARE(framed.copy(box), untouched.copy(box));
        // The box itself must look the same, but the area of the frame must not; otherwise a frame
        // that draws nothing would pass.
        QVERIFY(framed.copy(frame->geometry()) != untouched.copy(frame->geometry()));
        // Samples a point 2 pixels left of the box and 10 below its top edge, which has to be in
        // the highlight colour. Grab and widget coordinates agree only at a scale factor of 1.
        QCOMPARE(framed.pixel(box.left() - 2, box.top() + 10),
                 source->palette().color(QPalette::Highlight).rgb());

        // A click moves the focus without a frame, and the old frame goes.
        QTest::mouseClick(window->picTureD(2), Qt::LeftButton);
        QVERIFY(window->picTureD(2)->hasFocus());
        QVERIFY(!window->picTureD(2)->FocusFrameShown());
        QVERIFY(!source->FocusFrameShown());
        // The focus is now on preview 2 and no longer on preview 1, yet the window must match the
        // first grab pixel for pixel: focus from a click leaves no trace.
        QCOMPARE(window->grab().toImage(), untouched);

        // Shift+Tab is keyboard focus too.
        QTest::keyClick(window->picTureD(2), Qt::Key_Backtab, Qt::ShiftModifier);
        // Going back from preview 2 leads to the source picture, as it comes just before it in the
        // Tab order.
        QVERIFY(source->hasFocus());
        QVERIFY(source->FocusFrameShown());
    }

    // Qt has separate codes for the main Return key and the Enter key of the keypad, so both need
    // a row.
    void spaceAndReturnDoWhatAClickDoes_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void spaceAndReturnDoWhatAClickDoes() {
        QFETCH(int, key);
        auto window = ShownMainWindow();
        // Before a mapping: nothing, as with a click.
        QTest::keyClick(window->picTureD(1), static_cast<Qt::Key>(key));
        QCOMPARE(frmTemplate::Existing(), nullptr);
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        // Another box than the one tried before the mapping, so the chart's caption shows that the
        // key acted on the box it was sent to.
        QTest::keyClick(window->picTureD(9), static_cast<Qt::Key>(key));
        QVERIFY(frmTemplate::Existing() != nullptr);
        QCOMPARE(frmTemplate::Existing()->Label(chart::LabelId::Colors(0)).caption,
                 QStringLiteral("Palette 9/16"));
    }

    // A box of -1 stands for the Design View, which is not one of the main window's boxes. An
    // empty menu name means that no menu may open.
    void shiftF10OpensTheContextMenus_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu");
        QTest::newRow("the source picture") << 0 << int(Qt::ShiftModifier) << "sourcePictureMenu";
        QTest::newRow("a preview") << 5 << int(Qt::ShiftModifier) << "mnuCompare";
        QTest::newRow("the Design View") << -1 << int(Qt::ShiftModifier) << "designViewMenu";
        QTest::newRow("F10 alone opens none") << 0 << int(Qt::NoModifier) << "";
    }

    void shiftF10OpensTheContextMenus() {
        QFETCH(int, box);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        // The program's start makes Shift+F10 work in every window.
        JoinDesktop(*qApp);
        auto window = ShownMainWindow();
        QWidget* target = box >= 0 ? static_cast<QWidget*>(window->picTureD(box)) : nullptr;
        QMenu* designViewMenu = nullptr;
        if (target == nullptr) {
            // The Design View needs a mapping and a click on a preview before it exists, so this
            // row does both before it can take the focus.
            window->cmdClosest_Click();
            QTest::mouseClick(window->picTureD(3), Qt::LeftButton);
            frmTemplate* chart = frmTemplate::Existing();
            QVERIFY(chart != nullptr);
            target = chart;
            designViewMenu = chart->Commands().Menu();
        }
        QObject scope;
        QString opened;
        WhenShown<QMenu>(&scope, [&](QMenu* shown) {
            // The menu of the Design View is recognised by its pointer and gets its name in the
            // table from here; the other menus are told apart by object name.
            opened =
                shown == designViewMenu ? QStringLiteral("designViewMenu") : shown->objectName();
            // The menu is closed at once, as an open popup would catch later input.
            shown->close();
        });
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F10, Qt::KeyboardModifiers(modifiers));
        if (menu.isEmpty()) {
            // That nothing happens cannot be waited for as an event, so the test gives a menu 100
            // ms to appear before it decides that none did.
            QTest::qWait(100);
            QVERIFY2(opened.isEmpty(), qPrintable(opened));
        } else {
            // Keeps handling events until the handler has stored a name, or fails when the time is
            // up.
            QTRY_COMPARE(opened, menu);
        }
    }

    // Each step starts from the focus the step before it left, as for a user without a mouse. Only
    // the activation of the windows is helped along by the test.
    void theWholeJobByKeyboard() {
        QTemporaryDir folder;
        const QString path = savedPicture(folder);
        auto window = ShownMainWindow();

        // Tab to the source picture and press Space: the file dialog loads the picture.
        QWidget* focused = tabFrom(QApplication::focusWidget());
        QCOMPARE(focused, window->picTureD(0));
        WhenShown<QFileDialog>(window.get(),
                               [path](QFileDialog* dialog) { TypeNameAndAccept(dialog, path); });
        QTest::keyClick(focused, Qt::Key_Space);
        QCOMPARE(window->SourceFileName, path);
        // The offscreen platform has no window manager to give the focus back.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        // Alt+C maps.
        // Alt+C presses the button, which, as with every shortcut of a button, clicks it a
        // moment later, after showing it pressed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(window->ColorChoice.has_value());
        QVERIFY(!window->lblBest->text().isEmpty());

        // Tab on to palette 3 and press Return: its chart opens.
        focused = QApplication::focusWidget();
        // Starts from wherever the focus was left and looks for the preview by pressing Tab, so
        // the test does not depend on how many stops lie between.
        while (focused != window->picTureD(3)) {
            focused = tabFrom(focused);
            QVERIFY(focused != nullptr);
        }
        QTest::keyClick(focused, Qt::Key_Return);
        // A QPointer becomes null by itself when the chart is deleted, which is how the end of the
        // test can tell that the chart is gone and not just hidden.
        QPointer<frmTemplate> chart = frmTemplate::Existing();
        QVERIFY(chart);
        QCOMPARE(chart->Label(chart::LabelId::Colors(0)).caption, QStringLiteral("Palette 3/16"));

        // Esc closes it.
        chart->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(chart.data()));
        QTest::keyClick(chart.data(), Qt::Key_Escape);
        // Deferred deletions normally wait for the event loop. Sending them now destroys the
        // closed chart before the checks; without this the pointer could still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(chart.isNull());
        QCOMPARE(frmTemplate::Existing(), nullptr);
    }
};

QTEST_MAIN(KeyboardAndScreenReaderTest)
#include "test_keyboard_and_screen_readers.moc"
