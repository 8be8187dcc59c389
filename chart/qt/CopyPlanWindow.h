#pragma once

#include <bitset>
#include <functional>
#include <vector>

#include <QWidget>

#include "chart/ChartDocument.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace tessarine::chart {

// A small 32 x 32 grid of the chart in which the cells of one colour stand out: they keep
// their colour and get an outline, the cells of colours ticked as done keep theirs, and
// every other cell fades towards white.
class CopyPlanGrid final : public QWidget {
    Q_OBJECT

public:
    explicit CopyPlanGrid(QWidget* parent = nullptr);

    void SetDocument(const ChartDocument* document);
    // The colour number whose cells stand out; 0 for none.
    void SetChosen(int number);
    void SetDone(std::vector<int> numbers);
    [[nodiscard]] int Chosen() const { return chosen_; }
    // The colour a cell of row and column 1..32 shows.
    [[nodiscard]] QColor ShownColor(int row, int column) const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ChartDocument* document_ = nullptr;
    int chosen_ = 0;
    std::vector<int> done_;
};

// The "Copy Plan" window: the steps of the plan in order, each with a tick box to mark it
// done, the runs of the chosen step row by row, and the small grid.
class CopyPlanWindow final : public QWidget {
    Q_OBJECT

public:
    explicit CopyPlanWindow(QWidget* parent = nullptr);

    // Shows the plan of `document`; the ticks stay when it is the same chart as before.
    void SetDocument(const ChartDocument& document);

    // Step 0.. of the plan; -1 when the plan is empty.
    void ChooseStep(int step);
    [[nodiscard]] int ChosenStep() const;
    void SetStepDone(int step, bool done);
    [[nodiscard]] bool StepDone(int step) const;

    [[nodiscard]] QListWidget* Steps() const { return steps_; }
    [[nodiscard]] CopyPlanGrid* Grid() const { return grid_; }
    [[nodiscard]] QString RunsText() const;
    [[nodiscard]] const ChartDocument& Document() const { return document_; }

    // The cells marked as copied: a step is ticked when every cell of its colour is.
    void SetDoneCells(const std::bitset<GridCells>& done);
    // A tick the user set or cleared, for colour `number`; without a listener the tick
    // stays the window's own.
    std::function<void(int number, bool done)> on_colour_done;
    // Shows a "Copy Mode..." button that calls `open`, or hides it for an empty function.
    void SetCopyMode(std::function<void()> open);
    [[nodiscard]] QPushButton* CopyModeButton() const { return copyMode_; }

private:
    void showChosen();
    void updateDone();

    ChartDocument document_;
    QLabel* summary_ = nullptr;
    QListWidget* steps_ = nullptr;
    QPlainTextEdit* runs_ = nullptr;
    CopyPlanGrid* grid_ = nullptr;
    QPushButton* copyMode_ = nullptr;
    std::function<void()> openCopyMode_;
};

} // namespace tessarine::chart
