/*
 * Gives chosen window classes an accessibility interface that leaves out hidden child widgets.
 * UseFor records a class name with its role, the factory looks that name up when Qt asks for an
 * interface, and the child queries share one filtered list, so counts and indexes agree with each
 * other.
 */
#include "platform/qt/VisibleChildrenAccessible.h"

#include <QFocusFrame>
#include <QHash>
#include <QMenu>
#include <QMetaObject>
#include <QWidget>

namespace tessarine::platform {

namespace {

// The classes seen this way and their roles, by class name, as the factory is asked.
QHash<QString, QAccessible::Role>& registeredClasses() {
    static QHash<QString, QAccessible::Role> classes;
    return classes;
}

QAccessibleInterface* visibleChildrenFactory(const QString& className, QObject* object) {
    const auto found = registeredClasses().constFind(className);
    if (found == registeredClasses().constEnd() || !object->isWidgetType()) {
        return nullptr;
    }
    return new VisibleChildrenAccessible(static_cast<QWidget*>(object), found.value());
}

} // namespace

VisibleChildrenAccessible::VisibleChildrenAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

QList<QWidget*> VisibleChildrenAccessible::shownChildren() const {
    // The same children that Qt's own widget interface lists (no other windows, menus or
    // focus frames), less the hidden ones.
    QList<QWidget*> shown;
    // isHidden is true for a child hidden explicitly, not for one that is unseen merely because
    // its window is. The list therefore keeps its children while the window itself is hidden.
    for (QObject* object : widget()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr || child->isWindow() || child->isHidden() ||
            qobject_cast<QFocusFrame*>(child) != nullptr ||
            qobject_cast<QMenu*>(child) != nullptr ||
            child->objectName() == QLatin1String("qt_rubberband")) {
            continue;
        }
        shown.append(child);
    }
    return shown;
}

int VisibleChildrenAccessible::childCount() const {
    return static_cast<int>(shownChildren().size());
}

// Indexes count shown children only: with A, a hidden B and C, index 1 is C. Showing or hiding a
// child shifts the indexes after it.
QAccessibleInterface* VisibleChildrenAccessible::child(int index) const {
    const QList<QWidget*> shown = shownChildren();
    if (index < 0 || index >= shown.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(shown.at(index));
}

int VisibleChildrenAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) {
        return -1;
    }
    auto* widget = qobject_cast<QWidget*>(child->object());
    return widget == nullptr ? -1 : static_cast<int>(shownChildren().indexOf(widget));
}

void VisibleChildrenAccessible::UseFor(const QMetaObject& windowClass, QAccessible::Role role) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(visibleChildrenFactory);
        return true;
    }();
    (void)factoryInstalled;
    // A second call for the same class replaces the role. Qt keeps an interface once made, so
    // register before a window is first queried.
    registeredClasses().insert(QString::fromLatin1(windowClass.className()), role);
}

} // namespace tessarine::platform
