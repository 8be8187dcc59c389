#pragma once

#include <memory>
#include <vector>

#include <QMainWindow>

#include "job/CopyRoute.h"
#include "job/qt/JobSession.h"

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QScrollArea;

namespace tessarine::platform {
class FocusFrame;
} // namespace tessarine::platform

namespace tessarine::editor {

class ChartGridView;

// "Copy Mode": the chart of one palette, large, for following it cell by cell. One run of
// one colour is current at a time: that colour's cells stand out, the others are dimmed,
// the run is outlined, and the cells marked done carry a tick. The marks are the job's
// progress, so they are saved with the job, shared with the Copy Plan window, and undone
// like any other step.
class CopyModeWindow final : public QMainWindow {
    Q_OBJECT

public:
    CopyModeWindow(std::shared_ptr<job::JobSession> session, int palette);
    ~CopyModeWindow() override;

    // The window of palette 1..16's chart of the session, made first when there is none,
    // and brought forward. Requires a mapping.
    static CopyModeWindow* Open(const std::shared_ptr<job::JobSession>& session, int palette);
    static CopyModeWindow* Existing(const job::JobSession& session, int palette);

    [[nodiscard]] int Palette() const { return palette_; }
    [[nodiscard]] const job::JobSession& Session() const { return *session_; }
    [[nodiscard]] ChartGridView& Grid() const { return *grid_; }
    [[nodiscard]] const std::vector<job::CopyRun>& Route() const { return route_; }
    [[nodiscard]] std::size_t CurrentRun() const { return current_; }
    // "Colour 4: 12 cells left, run 3 of 9; row 5, columns 3-9".
    [[nodiscard]] QString RunText() const;
    // "N of 1024 cells done".
    [[nodiscard]] QString ProgressText() const;

    void SetOrder(job::CopyOrder order);
    void SetLayering(job::Layering layering);
    [[nodiscard]] job::CopyOrder Order() const { return order_; }

    // What the keys do.
    void MarkCurrentRun();   // Space, Return: done, and on to the next run not done
    void TakeBackLastMark(); // Backspace
    void NextRun();          // Right
    void PreviousRun();      // Left
    void NextColour();       // N
    void PreviousColour();   // P
    // A click on a cell marks it done, or not done again.
    void ToggleCell(int row, int column);

    [[nodiscard]] QAction* StayOnTopAction() const { return stayOnTop_; }
    [[nodiscard]] QAction* CompactAction() const { return compact_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void showJobChange(const job::Change& change);
    void rebuildRoute();
    void moveTo(std::size_t run);
    void showPosition();
    void setMarks(const job::DoneCells& marks, const QString& text);
    void paintMarks(class QPainter& painter, const QRect& area, int cell) const;
    [[nodiscard]] const chart::ChartDocument& document() const;

    std::shared_ptr<job::JobSession> session_;
    int palette_;
    int observer_ = 0;
    job::CopyOrder order_ = job::CopyOrder::ByColour;
    job::Layering layering_ = job::Layering::Layered;
    std::vector<job::CopyRun> route_;
    std::size_t current_ = 0;
    // The cells of each run marked here, newest last, for Backspace.
    std::vector<std::vector<int>> marked_;
    // The cells of the current run, for its outline.
    std::vector<bool> inRun_ = std::vector<bool>(chart::GridCells, false);

    ChartGridView* grid_ = nullptr;
    class ChartScrollArea* scroll_ = nullptr;
    class RunLine* runLine_ = nullptr;
    platform::FocusFrame* runFocus_ = nullptr;
    QLabel* swatch_ = nullptr;
    QLabel* progress_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QComboBox* orderBox_ = nullptr;
    QComboBox* layeringBox_ = nullptr;
    QAction* stayOnTop_ = nullptr;
    QAction* compact_ = nullptr;
    // The window's size when Compact was chosen, to come back to after it.
    QSize sizeBeforeCompact_;
};

} // namespace tessarine::editor
