// The tool windows by the keyboard alone: Escape and Ctrl+W close each of them wherever the
// focus is, and Tab leaves their tables (the arrows move inside them), reaches every
// button, names every stop and comes back.
#include <functional>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "app/CompareWindow.h"
#include "app/MosaicWindow.h"
#include "app/PalettesWindow.h"
#include "chart/qt/CopyPlanWindow.h"
#include "editor/CopyModeWindow.h"
#include "tests/support/MappedSession.h"

using namespace tessarine;

namespace {

// The palette that Copy Mode is opened on.
constexpr int Palette = 3;
// More stops than any window has: a walk that has not come back by then is caught.
constexpr int LongestWalk = 80;

using Opener = std::function<QWidget*(const std::shared_ptr<job::JobSession>&)>;

// A window to test: the name goes into failure messages, and open makes and returns the window,
// which the test passes to closeAndDelete when done.
struct Tool {
    const char* name;
    Opener open;
};

// The callback passed in accepts whatever it is asked, so no question can hold up a keyboard test.
QWidget* palettesWindow(const std::shared_ptr<job::JobSession>& session) {
    return new PalettesWindow(session, [](const auto&, const auto&) { return true; });
}

QWidget* compareWindow(const std::shared_ptr<job::JobSession>& session) {
    return new CompareWindow(session, {});
}

// The table is built at the first call and shared by the tests that go through all the tool
// windows. A window added here is covered by them without further code.
const std::vector<Tool>& tools() {
    static const std::vector<Tool> all = {
        {"Copy Mode",
         [](const auto& session) { return editor::CopyModeWindow::Open(session, Palette); }},
        {"Compare Palettes", compareWindow},
        {"Palettes", palettesWindow},
        {"Mosaic",
         [](const auto& session) {
             // Mosaic needs a picture of its own, so a plain 320 by 240 one is made for it; the
             // palettes come from the session.
             QImage picture(320, 240, QImage::Format_RGB32);
             picture.fill(qRgb(40, 120, 200));
             return new MosaicWindow(picture, picture.size(), QStringLiteral("a.png"),
                                     qRgb(0, 0, 0), session->Current().Palettes(), {});
         }},
        {"Copy Plan", [](const auto&) { return new chart::CopyPlanWindow; }},
    };
    return all;
}

// Key clicks and focusWidget() depend on the window being active, so the tests open their windows
// through here. qFatal ends the run because a QVERIFY in a helper could only leave the helper, not
// the test that called it.
QWidget* shownAndActive(QWidget* window) {
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        qFatal("%s did not become active", qPrintable(window->windowTitle()));
    }
    return window;
}

void closeAndDelete(QWidget* window) {
    // The pointer turns null if the window deletes itself on closing. Such a deletion is only
    // posted, so it is carried out at once by the line after close(); the delete then frees a
    // window that is still there, and does nothing for a null pointer. Neither case frees it
    // twice.
    QPointer<QWidget> open(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete open.data();
}

// The focus stops Tab goes through from start until it comes back to start.
QList<QWidget*> walk(QWidget* start, Qt::Key key) {
    QList<QWidget*> stops;
    QWidget* at = start;
    // The key is pressed before the first comparison, since at equals start at the outset. So
    // start is the last entry and not the first: from A through B and C the result is B, C, A. If
    // the walk does not come back, it ends after LongestWalk stops with some other widget last,
    // which callers check.
    do {
        QTest::keyClick(at, key);
        at = QApplication::focusWidget();
        stops << at;
    } while (at != start && stops.size() < LongestWalk);
    return stops;
}

} // namespace

class TestToolWindowsKeyboard : public QObject {
    Q_OBJECT

private slots:
    void escapeAndCtrlWCloseEveryToolWindow() {
        const auto session = testing::MappedSession();
        for (const Tool& tool : tools()) {
            // Each key gets a fresh window, because the key before it has closed the last one.
            for (const QKeySequence& key :
                 {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
                QPointer<QWidget> window = shownAndActive(tool.open(session));
                QCOMPARE(QAccessible::queryAccessibleInterface(window)->role(),
                         QAccessible::Window);
                // The key goes to the focused control, as it would from a real keyboard, to show
                // that the control does not swallow it. A window without a focused control gets
                // the key itself.
                QWidget* focused = QApplication::focusWidget();
                QTest::keySequence(focused != nullptr ? focused : window.data(), key);
                QVERIFY2(!window->isVisible(),
                         qPrintable(QStringLiteral("%1, %2").arg(tool.name, key.toString())));
                closeAndDelete(window);
            }
        }
    }

    // Every list's current choice is what a screen reader reads as its value and its text,
    // as it changes, beside the label attached to it.
    void everyListGivesItsChoiceToAScreenReader() {
        // The lists are found at any depth in each window and read through the accessibility
        // interface, as a screen reader would, and not through QComboBox alone.
        const auto session = testing::MappedSession();
        for (const Tool& tool : tools()) {
            QWidget* window = shownAndActive(tool.open(session));
            for (QComboBox* list : window->findChildren<QComboBox*>()) {
                QAccessibleInterface* read = QAccessible::queryAccessibleInterface(list);
                QCOMPARE(read->role(), QAccessible::ComboBox);
                QVERIFY(!read->text(QAccessible::Name).isEmpty());
                // The drop-down list must be the box's single accessible child, and the action
                // that opens it must be on offer.
                QVERIFY(read->childCount() == 1 && read->child(0)->role() == QAccessible::List);
                QVERIFY(read->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::showMenuAction()));
                // Going from the last entry down to 0 means that a list of several entries
                // standing on its first one still gets a real change to each entry; counting up
                // would begin by setting the index it already has.
                for (int choice = list->count() - 1; choice >= 0; --choice) {
                    list->setCurrentIndex(choice);
                    // The text interface is asked for again after each change, and its whole text,
                    // from 0 to characterCount(), must match the entry just chosen.
                    QAccessibleTextInterface* text = read->textInterface();
                    QVERIFY2(text != nullptr, qPrintable(list->objectName()));
                    QCOMPARE(text->text(0, text->characterCount()), list->itemText(choice));
                    QCOMPARE(read->text(QAccessible::Value), list->itemText(choice));
                }
                // Labelled, but for the file format beside the button it serves.
                const auto labels = read->relations(QAccessible::Label);
                // relations() gives pairs of an interface and its relation, so front().first is
                // the label itself, which must have a text to read out.
                QVERIFY2(list->objectName() == QStringLiteral("cmbFileFormat") ||
                             (!labels.isEmpty() &&
                              !labels.front().first->text(QAccessible::Name).isEmpty()),
                         qPrintable(QStringLiteral("%1 %2").arg(tool.name, list->currentText())));
            }
            closeAndDelete(window);
        }
    }

    // Tab goes round every tool window and back, through named stops only, and no two
    // controls of a window share an Alt letter.
    void everyStopIsNamedAndEveryAltLetterIsOne() {
        const auto session = testing::MappedSession();
        for (const Tool& tool : tools()) {
            QWidget* window = shownAndActive(tool.open(session));
            // The walk begins wherever the window puts the focus when it opens, so a window that
            // focuses nothing fails here.
            QWidget* start = QApplication::focusWidget();
            QVERIFY2(start != nullptr, tool.name);
            const QList<QWidget*> stops = walk(start, Qt::Key_Tab);
            // A walk cut off at LongestWalk ends on another widget, so this check tells a full
            // round from focus that is caught in a smaller loop.
            QVERIFY2(stops.last() == start, tool.name);
            for (QWidget* stop : stops) {
                QVERIFY2(
                    !QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name).isEmpty(),
                    qPrintable(
                        QStringLiteral("%1: %2").arg(tool.name, stop->metaObject()->className())));
            }
            // Maps each Alt letter to the text that took it first, so that a clash can name both.
            QHash<QKeySequence, QString> letters;
            const auto letterOf = [&](const QString& text) {
                // mnemonic() turns "&Open" into Alt+O and gives an empty sequence for a text
                // without a marked letter, which cannot clash.
                const QKeySequence letter = QKeySequence::mnemonic(text);
                if (letter.isEmpty()) {
                    return;
                }
                // QVERIFY2 returns from the lambda only. A clash is recorded as a failure, and the
                // loops below go on to the remaining texts.
                QVERIFY2(!letters.contains(letter),
                         qPrintable(QStringLiteral("%1: %2 and %3")
                                        .arg(tool.name, letters.value(letter), text)));
                letters.insert(letter, text);
            };
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                // A label's Alt letter moves the focus to its buddy, so labels without one are
                // passed over, as are those hidden within the window.
                if (label->buddy() != nullptr && label->isVisibleTo(window)) {
                    letterOf(label->text());
                }
            }
            // QAbstractButton takes in check boxes and radio buttons as well as push buttons, all
            // of which share the window's Alt letters with the labels.
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (button->isVisibleTo(window)) {
                    letterOf(button->text());
                }
            }
            closeAndDelete(window);
        }
    }

    // Tab and Shift+Tab leave a table at once; the arrows move inside it.
    void tabLeavesTheTablesAndReachesEveryButton() {
        const auto session = testing::MappedSession();
        for (const Opener& open : {Opener(compareWindow), Opener(palettesWindow)}) {
            QWidget* window = shownAndActive(open(session));
            auto* table = window->findChild<QTableWidget*>();
            table->setFocus();
            // Starting from cell (0, 0), Right must lead to column 1 and Down to row 1. This shows
            // that the arrows work inside the table before Tab is tried.
            table->setCurrentCell(0, 0);
            QTest::keyClick(table, Qt::Key_Right);
            QCOMPARE(table->currentColumn(), 1);
            QTest::keyClick(table, Qt::Key_Down);
            QCOMPARE(table->currentRow(), 1);

            // If Tab moved from cell to cell, the focus would stay on the table and the walk would
            // end after one press with nothing but the table in it. The check on the buttons would
            // then fail.
            const QList<QWidget*> forward = walk(table, Qt::Key_Tab);
            QCOMPARE(forward.last(), table);
            QCOMPARE(forward.count(table), 1);
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                // Hidden and disabled buttons cannot take the focus, so they are not expected
                // among the stops.
                if (button->isVisible() && button->isEnabled()) {
                    QVERIFY2(forward.contains(button), qPrintable(button->text()));
                }
            }
            for (QWidget* stop : forward) {
                QVERIFY2(
                    !QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name).isEmpty(),
                    qPrintable(stop->objectName()));
            }
            QList<QWidget*> backward = walk(table, Qt::Key_Backtab);
            // Both walks end on the table, so only the stops before it are turned round. With
            // forward B, C, table, the way back is C, B, table, and reversing all but the last
            // entry gives the same list.
            std::reverse(backward.begin(), backward.end() - 1);
            QCOMPARE(backward, forward);
            closeAndDelete(window);
        }
    }
};

// Supplies main() with a QApplication and runs the slots above. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestToolWindowsKeyboard)
#include "test_tool_windows_keyboard.moc"
