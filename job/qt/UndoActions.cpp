/*
 * Makes undo and redo actions from the session's undo stack and places the same two in menus. The
 * functions share no pointer: the first makes the actions direct children of the window under
 * fixed object names, and the second looks them up by those names, so it finds them only after the
 * first has run.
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
    QUndoStack& stack = session.UndoStack();
    QAction* undo = stack.createUndoAction(&window, QObject::tr("Undo"));
    undo->setObjectName(QString::fromLatin1(UndoActionName));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setShortcutContext(Qt::WindowShortcut);
    QAction* redo = stack.createRedoAction(&window, QObject::tr("Redo"));
    redo->setObjectName(QString::fromLatin1(RedoActionName));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redo->setShortcutContext(Qt::WindowShortcut);
    // A window shortcut works only once its action is added to a widget.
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
    // Taken before inserting, so undo and then redo land above the old first item; null appends
    // them to an empty menu.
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
