#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

struct QMetaObject;

namespace tessarine::platform {

// What a screen reader sees of a window whose hidden controls should not be there at all:
// its children are only the child widgets that are not hidden, in their usual order.
// Controls that a window keeps hidden for good (or while a mode does not need them) then
// leave the accessibility tree instead of standing in it as invisible objects.
class VisibleChildrenAccessible final : public QAccessibleWidget {
public:
    VisibleChildrenAccessible(QWidget* widget, QAccessible::Role role);

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;

    // Windows of this class (and of none derived from it) are seen so, with the role
    // given. Safe to call more than once for the same class.
    static void UseFor(const QMetaObject& windowClass, QAccessible::Role role);

private:
    [[nodiscard]] QList<QWidget*> shownChildren() const;
};

} // namespace tessarine::platform
