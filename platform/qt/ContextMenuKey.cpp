#include "platform/qt/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace tessarine::platform {

void ContextMenuKey::InstallForProgram() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr ||
        application->findChild<ContextMenuKey*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    application->installEventFilter(new ContextMenuKey(application));
}

bool ContextMenuKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier || key->isAutoRepeat()) {
        return false;
    }
    // The key reaches the window object first and the focus widget after it; the menu
    // belongs to the widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !widget->isEnabled()) {
        return false;
    }
    // Where the Menu key opens it: the middle of the text cursor, which for a widget
    // without text is its middle line.
    const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at),
                           key->modifiers());
    // A widget without a menu of its own passes the event on to its parents.
    QCoreApplication::sendEvent(widget, &menu);
    return true;
}

} // namespace tessarine::platform
