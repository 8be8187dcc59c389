#pragma once

// Drives real Qt dialogs in tests. A modal dialog blocks the test in its own event loop,
// so whatever the "user" does to it is queued on a timer before the call that opens it.

#include <utility>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace tessarine::testing {

// How often the driver looks for the dialog, and how often before it gives up: about
// five seconds in all, so that a dialog that never opens fails its test instead of
// hanging it.
inline constexpr int DialogPollMilliseconds = 10;
inline constexpr int DialogPollTries = 500;

// Waits, inside the dialog's own event loop, until a visible top-level widget of type T
// appears, then hands it to act, once. The polling stops with context, so a test that
// passes its own short-lived object never leaves a poller behind to act on the dialog of
// a later test.
template <typename T, typename Action>
void WhenShown(QObject* context, Action act, int triesLeft = DialogPollTries) {
    QTimer::singleShot(DialogPollMilliseconds, context, [context, act, triesLeft] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found != nullptr && found->isVisible()) {
                act(found);
                return;
            }
        }
        if (triesLeft > 0) {
            WhenShown<T>(context, act, triesLeft - 1);
        }
    });
}

// The same, polling for as long as the application lives.
template <typename T, typename Action> void WhenShown(Action act) {
    WhenShown<T>(QCoreApplication::instance(), std::move(act));
}

// The file dialog's name box.
inline QLineEdit* FileNameBox(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Types a name or path into the file dialog's name box and accepts, as a user does who
// types and presses Open.
inline void TypeNameAndAccept(QFileDialog* dialog, const QString& name) {
    QLineEdit* edit = FileNameBox(dialog);
    QVERIFY(edit != nullptr);
    // A user types after the folder has been listed; this runs at once, while the file
    // the dialog opened with may still be selected in the list, and the list's selection
    // would win over the typed name. Clearing it is what typing does later.
    for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
        view->clearSelection();
    }
    edit->setText(name);
    static_cast<QDialog*>(dialog)->accept();
}

} // namespace tessarine::testing
