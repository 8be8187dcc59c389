/*
 * Lets a screen reader speak each run of a route as it becomes current, though only one label is
 * on screen. A factory hands Qt an accessible object for the label, which makes one child item per
 * run when asked for it. ShowRun stores the run and its text, then focusRun announces the matching
 * child as focused; taking the keyboard focus leads to the same announcement one event loop turn
 * later. The items keep no text of their own but read the label's current state.
 */
#include "editor/RunLine.h"

#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace tessarine::editor {

namespace {

// One run of the line: named by the line while it is the run shown, focused while the
// line has the focus.
class RunItem final : public QAccessibleInterface {
public:
    RunItem(RunLine* line, int run) : line_(line), run_(run) {}

    // A reader may still hold the item after the label is destroyed; the QPointer is null by then,
    // and the other methods check it too.
    [[nodiscard]] bool isValid() const override { return !line_.isNull(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override {
        return line_.isNull() ? nullptr : line_->window()->windowHandle();
    }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return line_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(line_.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::StaticText; }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (line_.isNull() || t != QAccessible::Name) {
            return {};
        }
        // Only the current run has the label's text; run 4 of the route, when not current, is
        // named "run 5", as runs count from 0.
        return shown() ? line_->text()
                       : QCoreApplication::translate("RunLine", "run %1").arg(run_ + 1);
    }
    [[nodiscard]] QRect rect() const override {
        return line_.isNull() ? QRect() : QRect(line_->mapToGlobal(QPoint(0, 0)), line_->size());
    }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.focusable = true;
        state.focused = shown() && line_->hasFocus();
        state.invisible = line_.isNull() || !line_->isVisible() || !shown();
        return state;
    }

private:
    [[nodiscard]] bool shown() const { return !line_.isNull() && line_->Run() == run_; }

    QPointer<RunLine> line_;
    int run_;
};

class RunLineAccessible final : public QAccessibleWidget {
public:
    explicit RunLineAccessible(RunLine* line) : QAccessibleWidget(line, QAccessible::StaticText) {}
    // The items have no QObject whose destruction would remove them from Qt's accessibility
    // registry, so they are deleted here by id.
    ~RunLineAccessible() override {
        for (const QAccessible::Id id : items_) {
            if (id != 0) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

    [[nodiscard]] int childCount() const override { return line()->Runs(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        // Grows the list only as far as asked: index 4 on an empty list gives five entries, all 0,
        // which means not made yet. Entries stay when a later route is shorter; the check above
        // hides them.
        if (items_.size() <= static_cast<std::size_t>(index)) {
            items_.resize(static_cast<std::size_t>(index) + 1, 0);
        }
        QAccessible::Id& id = items_[static_cast<std::size_t>(index)];
        if (id == 0) {
            id = QAccessible::registerAccessibleInterface(new RunItem(line(), index));
        }
        return QAccessible::accessibleInterface(id);
    }
    // Finds only items that child has already made, and makes none itself.
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] != 0 && QAccessible::accessibleInterface(items_[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Agrees with the focused state of the item; before the first ShowRun the run is -1, for which
    // child gives nullptr.
    [[nodiscard]] QAccessibleInterface* focusChild() const override {
        return line()->hasFocus() ? child(line()->Run()) : nullptr;
    }

private:
    [[nodiscard]] RunLine* line() const { return static_cast<RunLine*>(widget()); }

    mutable std::vector<QAccessible::Id> items_;
};

// Returning nullptr for other classes leaves them to Qt's other factories.
QAccessibleInterface* runLineFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(RunLine::staticMetaObject.className())) {
        if (auto* line = qobject_cast<RunLine*>(object)) {
            return new RunLineAccessible(line);
        }
    }
    return nullptr;
}

} // namespace

RunLine::RunLine(QWidget* parent) : QLabel(parent) {
    // The static's initialiser runs once, so the factory is installed with the first line made and
    // not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(runLineFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
}

void RunLine::ShowRun(const QString& text, int run, int runs) {
    const bool moved = run != run_;
    runs_ = runs;
    run_ = run;
    setText(text);
    // Read whole when the line takes the focus.
    setAccessibleName(text);
    // Comes last because the announced item takes its name from the label's text and its focused
    // state from run_. New text for the same run is not announced as a move.
    if (moved) {
        focusRun();
    }
}

void RunLine::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // The run shown takes the focus from the line once the line's own focus has been told,
    // so that the next run is a move from one run to another, which a reader speaks.
    QTimer::singleShot(0, this, &RunLine::focusRun);
}

void RunLine::focusRun() {
    // The timer's call arrives later, when the focus may have gone elsewhere. Without an active
    // accessibility client no items are made.
    if (!hasFocus() || !QAccessible::isActive()) {
        return;
    }
    if (QAccessibleInterface* item = QAccessible::queryAccessibleInterface(this)->child(run_)) {
        QAccessibleEvent focus(item, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

} // namespace tessarine::editor
