#pragma once

#include <QLabel>

namespace tessarine::editor {

// Copy Mode's run line: the label that says which run of the route is current, and where
// the window's focus rests. A screen reader reads it when it takes the focus, and each
// run shown after that as an item of its own that takes the focus in turn: readers speak
// a newly focused object, where they pass over a label's new text.
class RunLine final : public QLabel {
    Q_OBJECT

public:
    explicit RunLine(QWidget* parent = nullptr);

    // Shows text for run (from 0) of a route of runs runs.
    void ShowRun(const QString& text, int run, int runs);
    [[nodiscard]] int Run() const { return run_; }
    [[nodiscard]] int Runs() const { return runs_; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void focusRun();

    int run_ = -1;
    int runs_ = 0;
};

} // namespace tessarine::editor
