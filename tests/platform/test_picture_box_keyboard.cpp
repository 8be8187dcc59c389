// A picture box without a mouse: which keys click it, and what a screen reader's press
// action does.
#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include "platform/qt/PictureBox.h"

using tessarine::platform::PictureBox;

class PictureBoxKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void keysThatClick_data() {
        // Keys and modifiers travel as int, which QTest knows, and are turned back when the event
        // is built.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false << 1;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << 1;
        // The keypad's Enter arrives with KeypadModifier, so the box may not simply refuse every
        // modifier; Ctrl and Alt below do stop the click.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1;
        // A held key clicks once, not once for every repeat.
        QTest::newRow("repeated Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true << 0;
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << false << 0;
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier) << false << 0;
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false << 0;
    }

    void keysThatClick() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(int, clicks);
        PictureBox box(7);
        QSignalSpy clicked(&box, &PictureBox::clicked);
        // Built by hand, the event can carry the auto-repeat flag; sent straight to the box, it
        // needs neither a shown window nor the focus.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(),
                        autoRepeat);
        QCoreApplication::sendEvent(&box, &press);
        QCOMPARE(clicked.count(), clicks);
        if (clicks > 0) {
            QCOMPARE(clicked.front().front().toInt(), 7);
        }
    }

    void pressActionClicksOnce() {
        PictureBox box(3);
        QSignalSpy clicked(&box, &PictureBox::clicked);
        // Qt keeps this interface and deletes it; the test only borrows it.
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(seen != nullptr);
        QCOMPARE(seen->role(), QAccessible::Button);
        QAccessibleActionInterface* actions = seen->actionInterface();
        QVERIFY(actions != nullptr);
        // Both keys named here click in keysThatClick; the keypad's Enter clicks too but is not
        // listed.
        QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                 QStringList({QStringLiteral("Space"), QStringLiteral("Return")}));
        actions->doAction(QAccessibleActionInterface::pressAction());
        // The click has to come before doAction returns, as no event loop runs in between.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.front().front().toInt(), 3);
    }

    void aBoxWithoutAParentHasNoFrame() {
        // The frame lives beside the box in its parent; a top-level box shows none.
        PictureBox box(0);
        box.show();
        // Tab focus shows the frame on a box with a parent, so its absence here is due to the
        // missing parent.
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&box, &focus);
        QVERIFY(!box.FocusFrameShown());
    }

    void theFrameFollowsTheBox() {
        QWidget parent;
        parent.resize(200, 200);
        // Owned by parent, which also holds the frame as a direct child next to it.
        auto* box = new PictureBox(1, &parent);
        box->move(50, 60);
        parent.show();
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &focus);
        QVERIFY(box->FocusFrameShown());
        QWidget* frame = nullptr;
        // The frame is found as the direct child that is not the box.
        for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != box) {
                frame = child;
            }
        }
        QVERIFY(frame != nullptr);
        // 3 pixels out on every side: the box at (50, 60) has its frame at (47, 57).
        QCOMPARE(frame->geometry(), box->geometry().adjusted(-3, -3, 3, 3));
        // Nothing runs the event loop here, so the frame has to follow within move() itself.
        box->move(100, 20);
        QCOMPARE(frame->geometry(), box->geometry().adjusted(-3, -3, 3, 3));
        // Another window taking the focus hides the frame; coming back shows it again.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(box, &away);
        QVERIFY(!box->FocusFrameShown());
        // The reason is no longer Tab, yet the frame must return, since it was shown when the
        // focus left.
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(box, &back);
        QVERIFY(box->FocusFrameShown());
        // A click's focus never shows it.
        QFocusEvent gone(QEvent::FocusOut, Qt::MouseFocusReason);
        // The focus has to leave first, so that the mouse brings it in anew.
        QCoreApplication::sendEvent(box, &gone);
        QFocusEvent clickedInto(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(box, &clickedInto);
        QVERIFY(!box->FocusFrameShown());
    }
};

QTEST_MAIN(PictureBoxKeyboardTest)
#include "test_picture_box_keyboard.moc"
