// The Edit Chart window's strokes: what a press, a drag and a release of the mouse (or the
// Space key on the cell cursor) do with each tool. A stroke shows on the grid as it goes
// and becomes one command when it ends.

#include <QListWidget>

#include "editor/ChartGridView.h"
#include "editor/EditChartWindow.h"

namespace tessarine::editor {

void EditChartWindow::press(Cell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (!hasChart() || !cell.Inside() || stroke_.has_value()) {
        return;
    }
    if (button == Qt::RightButton ||
        (button == Qt::LeftButton && modifiers.testFlag(Qt::AltModifier))) {
        pick(cell);
        return;
    }
    if (button != Qt::LeftButton) {
        return;
    }
    switch (tool_) {
    case Tool::Pick:
        pick(cell);
        return;
    case Tool::Fill:
        commit(FillArea(document().numbers, cell, colour_), tr("Fill"));
        return;
    case Tool::Replace:
        commit(ReplaceColour(document().numbers, cell, colour_), tr("Replace Colour"));
        return;
    case Tool::Pencil:
    case Tool::Rectangle:
        stroke_ = Stroke{tool_, cell, {cell}};
        preview({cell});
        return;
    }
}

void EditChartWindow::drag(Cell cell) {
    if (!stroke_.has_value() || !cell.Inside()) {
        return;
    }
    if (stroke_->tool == Tool::Pencil) {
        stroke_->cells.push_back(cell);
        grid_->SetCell(cell, colour_);
        previewed_.push_back(cell.Index());
        return;
    }
    // The rectangle from the first corner to this one.
    std::vector<Cell> cells;
    for (int row = std::min(stroke_->start.row, cell.row);
         row <= std::max(stroke_->start.row, cell.row); ++row) {
        for (int column = std::min(stroke_->start.column, cell.column);
             column <= std::max(stroke_->start.column, cell.column); ++column) {
            cells.push_back({row, column});
        }
    }
    stroke_->cells = {cell};
    clearPreview();
    preview(cells);
}

void EditChartWindow::release(Cell cell) {
    if (!stroke_.has_value()) {
        return;
    }
    const Stroke stroke = *stroke_;
    stroke_.reset();
    if (stroke.tool == Tool::Pencil) {
        commit(PaintCells(document().numbers, stroke.cells, colour_), tr("Pencil"));
    } else {
        const Cell corner = cell.Inside() ? cell : stroke.cells.back();
        commit(FillRectangle(document().numbers, stroke.start, corner, colour_), tr("Rectangle"));
    }
}

void EditChartWindow::preview(const std::vector<Cell>& cells) {
    for (const Cell cell : cells) {
        grid_->SetCell(cell, colour_);
        previewed_.push_back(cell.Index());
    }
}

void EditChartWindow::clearPreview() {
    // Back to what the chart holds.
    const std::vector<int> shown = std::move(previewed_);
    previewed_.clear();
    grid_->SetCells(document().numbers, shown);
}

void EditChartWindow::commit(std::vector<job::CellChange> changes, const QString& text) {
    clearPreview();
    if (changes.empty()) {
        return;
    }
    session_->Do(
        std::make_unique<job::CellsCommand>(palette_, std::move(changes), text.toStdString()));
}

void EditChartWindow::pick(Cell cell) {
    SetCurrentColour(grid_->NumberAt(cell));
}

void EditChartWindow::applyAt(Cell cell) {
    // The Space key: the tool's click on the cursor cell, a stroke of one cell.
    if (!hasChart() || stroke_.has_value()) {
        return;
    }
    press(cell, Qt::LeftButton, Qt::NoModifier);
    release(cell);
}

} // namespace tessarine::editor
