#pragma once

class QMenu;
class QWidget;

namespace tessarine::job {

class JobSession;

// "Undo <what>" (Ctrl+Z) and "Redo <what>" (Ctrl+Shift+Z, Ctrl+Y) as actions of the
// window, so that their shortcuts work anywhere in it; a text box with the focus keeps
// Ctrl+Z for its own text.
void AddUndoActions(JobSession& session, QWidget& window);
// Puts the window's two actions at the top of a right-click menu, with a separator; a
// window without them leaves the menu as it is.
void AddUndoItems(QWidget& window, QMenu& menu);

} // namespace tessarine::job
