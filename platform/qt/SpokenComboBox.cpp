#include "platform/qt/SpokenComboBox.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace tessarine::platform {

namespace {

// What a screen reader sees of the list: a combo box named as Qt names one, its items'
// list as its one child, its current choice as its value and as its read-only text, and
// the actions to open and close its items.
class SpokenComboBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SpokenComboBoxAccessible(SpokenComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] int childCount() const override { return 1; }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == box()->view() ? 0 : -1;
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            // As Qt names a list on Linux: by its current choice unless named otherwise;
            // a label attached to it is read as its label besides.
            return box()->accessibleName().isEmpty() ? box()->currentText()
                                                     : box()->accessibleName();
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    [[nodiscard]] QStringList actionNames() const override {
        return {showMenuAction(), pressAction()};
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view()->isVisible()) {
                box()->hidePopup();
            } else {
                box()->showPopup();
            }
        }
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The current choice as read-only text, without a cursor or a selection.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    [[nodiscard]] QString text(int startOffset, int endOffset) const override {
        const QString shown = box()->currentText();
        const auto start = std::clamp<qsizetype>(startOffset, 0, shown.size());
        const auto end =
            endOffset < 0 ? shown.size() : std::clamp<qsizetype>(endOffset, 0, shown.size());
        return shown.mid(start, std::max<qsizetype>(0, end - start));
    }
    [[nodiscard]] int characterCount() const override {
        return static_cast<int>(box()->currentText().size());
    }
    [[nodiscard]] QRect characterRect(int) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    [[nodiscard]] QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    [[nodiscard]] SpokenComboBox* box() const { return static_cast<SpokenComboBox*>(widget()); }
};

QAccessibleInterface* spokenFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(SpokenComboBox::staticMetaObject.className())) {
        if (auto* box = qobject_cast<SpokenComboBox*>(object)) {
            return new SpokenComboBoxAccessible(box);
        }
    }
    return nullptr;
}

} // namespace

SpokenComboBox::SpokenComboBox(QWidget* parent) : QComboBox(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(spokenFactory);
        return true;
    }();
    (void)installed;
    // The text a reader reads changes with the choice; Qt tells only of a new value.
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (QAccessible::isActive()) {
            QAccessibleTextUpdateEvent update(this, 0, shownText_, text);
            QAccessible::updateAccessibility(&update);
        }
        shownText_ = text;
    });
}

} // namespace tessarine::platform
