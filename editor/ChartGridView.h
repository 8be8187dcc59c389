#pragma once

#include <functional>
#include <vector>

#include <QStaticText>
#include <QWidget>

#include "chart/ChartDocument.h"
#include "editor/ChartTools.h"

namespace tessarine::editor {

// A chart's 32 x 32 cells with row and column numbers, drawn as large as the widget's own
// size allows: cells in their colours, each with its colour number in black or white,
// whichever stands out, while the cells are large enough to read it. It shows the numbers
// it is given and paints again only the cells that change. Mouse and keyboard come out as
// signals in cell terms; what they do is the business of the window that holds it.
class ChartGridView final : public QWidget {
    Q_OBJECT

public:
    explicit ChartGridView(QWidget* parent = nullptr);

    // Shows a whole chart: its numbers and its fifteen colours.
    void SetChart(const chart::ChartDocument& document);
    // Shows the numbers of the listed cells (indexes 0..1023) from `numbers`; only those
    // cells are painted again.
    void SetCells(const ChartNumbers& numbers, const std::vector<int>& cells);
    // Shows one cell with `number` (a stroke not yet made, say).
    void SetCell(Cell cell, int number);
    // Asks for the listed cells to be painted again, for marks that changed.
    void UpdateCells(const std::vector<int>& cells);

    [[nodiscard]] const ChartNumbers& Numbers() const { return numbers_; }
    [[nodiscard]] int NumberAt(Cell cell) const {
        return numbers_[static_cast<std::size_t>(cell.Index())];
    }
    [[nodiscard]] RGBValue ColorOf(int number) const;

    // Extra marks on a cell, painted after its colour and number, within its rectangle.
    using MarkPainter = std::function<void(class QPainter& painter, const QRect& area, Cell cell)>;
    void SetMarkPainter(MarkPainter painter);

    // The geometry, from the widget's size: the side of a cell in pixels, a cell's
    // rectangle, and the cell under a point (or one outside the grid).
    [[nodiscard]] int CellSide() const;
    [[nodiscard]] QRect CellRect(Cell cell) const;
    [[nodiscard]] Cell CellAt(QPoint point) const;
    // The size that gives cells of `side` pixels.
    [[nodiscard]] static QSize SizeFor(int side);

    // The cell cursor that the arrow keys move.
    [[nodiscard]] Cell CursorCell() const { return cursor_; }
    void SetCursorCell(Cell cell);

    [[nodiscard]] QSize sizeHint() const override;

signals:
    // A button went down on a cell.
    void cellPressed(int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // While the button is held, every further cell the pointer crosses, in order.
    void cellDragged(int row, int column);
    // The button came up; the cell is the last one the pointer crossed inside the grid.
    void cellReleased(int row, int column);
    void cursorMoved(int row, int column);
    // Space on the cursor cell.
    void cellActivated(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] QPoint origin() const;
    void paintHeadings(QPainter& painter, const QRect& dirty, int side);
    void updateCell(Cell cell);
    void tellCursor();

    // The fifteen numbers laid out once for the font of the cells' size.
    const QStaticText& numberText(int number, const QFont& font);
    std::array<QStaticText, palette::ColorsPerPalette> numberTexts_;
    int numberPixelSize_ = 0;
    std::array<QStaticText, chart::GridSide> headingTexts_;
    int headingPixelSize_ = 0;

    ChartNumbers numbers_{};
    std::array<RGBValue, palette::ColorsPerPalette> colors_{};
    // The colours as painted, and the ink of their numbers.
    std::array<QColor, palette::ColorsPerPalette> shades_{};
    std::array<QColor, palette::ColorsPerPalette> inks_{};
    MarkPainter marks_;
    Cell cursor_{1, 1};
    bool pressed_ = false;
    Cell last_{};
};

} // namespace tessarine::editor
