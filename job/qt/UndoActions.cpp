/*
 * Gives a window its undo and redo actions and lets menus show the same two. AddUndoActions
 * creates them as children of the window, and the job's history drives their text and enabled
 * state. AddUndoItems finds them again by object name, so it has an effect only after
 * AddUndoActions has run on that window.
 */
#include "job/qt/UndoActions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "job/qt/JobSession.h"

namespace tessarine::job {

namespace {

constexpr const char* UndoActionName = "actionUndo";
constexpr const char* RedoActionName = "actionRedo";

} // namespace

void AddUndoActions(JobSession& session, QWidget& window) {
    JobHistory& history = session.UndoStack();
    auto* undo = new QAction(&window);
    undo->setObjectName(QString::fromLatin1(UndoActionName));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(undo, &QAction::triggered, &history, &JobHistory::undo);
    auto* redo = new QAction(&window);
    redo->setObjectName(QString::fromLatin1(RedoActionName));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redo->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(redo, &QAction::triggered, &history, &JobHistory::redo);
    // "Undo Pencil" while there is something to undo, a plain "Undo" (greyed) otherwise.
    const auto show = [undo, redo, &history] {
        const auto named = [](const QString& verb, const QString& what) {
            return what.isEmpty() ? verb : verb + QLatin1Char(' ') + what;
        };
        undo->setText(named(QObject::tr("Undo"), history.undoText()));
        undo->setEnabled(history.canUndo());
        redo->setText(named(QObject::tr("Redo"), history.redoText()));
        redo->setEnabled(history.canRedo());
    };
    // With the undo action as context, the connection ends when that action is destroyed.
    QObject::connect(&history, &JobHistory::changed, undo, show);
    // Sets the first texts and states, before the history has reported any change.
    show();
    // A shortcut works only for an action added to a widget; being its child is not enough.
    window.addAction(undo);
    window.addAction(redo);
}

void AddUndoItems(QWidget& window, QMenu& menu) {
    auto* undo =
        window.findChild<QAction*>(QString::fromLatin1(UndoActionName), Qt::FindDirectChildrenOnly);
    auto* redo =
        window.findChild<QAction*>(QString::fromLatin1(RedoActionName), Qt::FindDirectChildrenOnly);
    if (undo == nullptr || redo == nullptr) {
        return;
    }
    // In an empty menu this is null, and inserting before null appends. Otherwise both go before
    // the old first entry, undo above redo.
    QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().constFirst();
    // A menu that had them before keeps its separator.
    const bool separated = first != nullptr && first->isSeparator();
    menu.insertAction(first, undo);
    menu.insertAction(first, redo);
    if (first != nullptr && !separated) {
        menu.insertSeparator(first);
    }
}

} // namespace tessarine::job
