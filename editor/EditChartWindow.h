#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>

#include "chart/Tidy.h"
#include "editor/ChartFigures.h"
#include "editor/ChartTools.h"
#include "job/qt/JobSession.h"

class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QMenu;
class QScrollArea;
class QToolBar;

namespace tessarine::editor {

class ChartGridView;

// The "Edit Chart" window of one palette's chart: the grid, zoomable, with the tools that
// change its cells, the fifteen colours to paint with and how many cells each has, the
// source picture, and the figures of the chart as it stands. Every stroke is one command
// on the job's undo history; the window holds the job, so it works on after the main window
// has gone, and closing it loses nothing, since the edits are the job's.
class EditChartWindow final : public QMainWindow {
    Q_OBJECT

public:
    enum class Tool { Pencil, Fill, Replace, Pick, Rectangle };

    EditChartWindow(std::shared_ptr<job::JobSession> session, int palette);
    ~EditChartWindow() override;

    // The window of palette 1..16's chart of the session, brought forward, made first when
    // there is none. There is one per palette. Requires a mapping.
    static EditChartWindow* Open(const std::shared_ptr<job::JobSession>& session, int palette);
    // That window, or nullptr.
    static EditChartWindow* Existing(const job::JobSession& session, int palette);

    [[nodiscard]] int Palette() const { return palette_; }
    [[nodiscard]] const job::JobSession& Session() const { return *session_; }
    [[nodiscard]] ChartGridView& Grid() const { return *grid_; }
    [[nodiscard]] QListWidget& Colours() const { return *colours_; }

    [[nodiscard]] Tool CurrentTool() const { return tool_; }
    void SetTool(Tool tool);
    [[nodiscard]] QAction* ToolAction(Tool tool) const;
    // The colour the tools paint with, 1..15.
    [[nodiscard]] int CurrentColour() const { return colour_; }
    void SetCurrentColour(int number);

    // The figures of the chart as it stands now.
    [[nodiscard]] const ChartFigures& Figures();
    [[nodiscard]] QAction* OverlayAction() const { return overlay_; }

    // Zooming: each step makes cells a quarter larger or smaller; fitting makes the grid
    // as large as the window shows it whole, and keeps it so as the window changes size.
    void ZoomIn();
    void ZoomOut();
    void FitToWindow();

    // Commands that work on the whole chart (tidying it, say) come in here: into the Edit
    // menu below the undo items, and onto the tool bar.
    void AddChartCommand(QAction* action);
    [[nodiscard]] QMenu* EditMenu() const { return editMenu_; }

    // "Tidy...": the Tidy Chart dialog on the chart as it stands; what it hands back
    // becomes the chart in one step of the undo history.
    [[nodiscard]] QAction* TidyAction() const { return tidy_; }
    void OpenTidy();
    // The chart's numbers replaced by `tidied`, as one step "Tidy".
    void ApplyTidy(const chart::CellNumbers& tidied);

private:
    void createTools();
    void createPanel();
    void showJobChange(const job::Change& change);
    void showChart();
    void showFiguresSoon();
    void showFigures();
    [[nodiscard]] bool hasChart() const;
    [[nodiscard]] const chart::ChartDocument& document() const;

    // A stroke: what the mouse (or the Space key) does with the tool.
    void press(Cell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void drag(Cell cell);
    void release(Cell cell);
    void preview(const std::vector<Cell>& cells);
    void clearPreview();
    void commit(std::vector<job::CellChange> changes, const QString& text);
    void pick(Cell cell);
    void applyAt(Cell cell);

    std::shared_ptr<job::JobSession> session_;
    int palette_;
    int observer_ = 0;
    std::uint64_t generation_ = 0;

    ChartGridView* grid_ = nullptr;
    class ChartScrollArea* scroll_ = nullptr;
    QListWidget* colours_ = nullptr;
    QLabel* source_ = nullptr;
    QLabel* figuresText_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QActionGroup* tools_ = nullptr;
    QAction* overlay_ = nullptr;
    QAction* tidy_ = nullptr;

    Tool tool_ = Tool::Pencil;
    int colour_ = 1;

    struct Stroke {
        Tool tool = Tool::Pencil;
        Cell start;
        std::vector<Cell> cells;
    };
    std::optional<Stroke> stroke_;
    // Cells shown with the stroke's colour before the stroke is made.
    std::vector<int> previewed_;

    std::optional<ChartFigures> figures_;
    bool figuresDue_ = false;
};

} // namespace tessarine::editor
