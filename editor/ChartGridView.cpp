/*
 * Draws a chart grid and turns mouse and keyboard input into signals. The setters store numbers
 * and colours and only request a repaint; paintEvent later draws whatever is stored. Painting and
 * hit testing both derive from CellSide() and origin(), so what is clicked is what is seen. The
 * signals change no numbers: whoever listens must pass changes back through the setters. Cursor
 * moves go through SetCursorCell, and a stroke lives in pressed_ and last_ from press to release.
 */
#include "editor/ChartGridView.h"

#include <algorithm>

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "chart/Legibility.h"
#include "platform/qt/QtColors.h"

namespace tessarine::editor {

namespace {

constexpr int Side = chart::GridSide;
// The row numbers take one cell's width on the left, the column numbers one cell's
// height on top.
constexpr int Bands = Side + 1;
constexpr int SmallestSide = 4;
// Below this a cell's number cannot be read and is left out.
constexpr int NumberedSide = 12;
// Below this only every fourth row and column is numbered.
constexpr int AllHeadingsSide = 14;
const QColor GridLines(0x60, 0x60, 0x60);
// Four rows' worth, 4 * 32 = 128 cells; SetCells switches to a whole repaint from 129 on.
constexpr int ManyCells = 4 * Side;

} // namespace

// WA_OpaquePaintEvent tells Qt not to clear the background, so paintEvent has to cover the whole
// dirty area itself. The numbers start at 1 because 0 is no colour number.
ChartGridView::ChartGridView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Chart"));
    numbers_.fill(1);
}

// The painted colour and the contrasting ink are worked out here once per colour, so that
// paintEvent need not do it for every cell.
void ChartGridView::SetChart(const chart::ChartDocument& document) {
    numbers_ = document.numbers;
    colors_ = document.colors;
    for (std::size_t k = 0; k < colors_.size(); ++k) {
        shades_[k] = platform::ToQColor(colors_[k]);
        inks_[k] = platform::ToQColor(chart::InkColor(chart::LegibleInk(colors_[k])));
    }
    update();
}

// `numbers` is a whole chart read at the listed indexes, not a list parallel to `cells`. Indexes
// outside the grid are skipped.
void ChartGridView::SetCells(const ChartNumbers& numbers, const std::vector<int>& cells) {
    // Past a few rows' worth of cells one repaint of the grid costs less than asking for
    // each cell.
    const bool many = cells.size() > static_cast<std::size_t>(ManyCells);
    for (const int index : cells) {
        if (index >= 0 && index < chart::GridCells) {
            numbers_[static_cast<std::size_t>(index)] = numbers[static_cast<std::size_t>(index)];
            if (!many) {
                updateCell(Cell::At(index));
            }
        }
    }
    if (many) {
        update();
    }
}

// Lays out all fifteen texts again when the font's pixel size changes and otherwise returns a
// stored one. The stored size starts at 0 and paintEvent asks for at least 6, so the first call
// always fills the array. The clamp matches the one used for the cell's colour.
const QStaticText& ChartGridView::numberText(int number, const QFont& font) {
    if (font.pixelSize() != numberPixelSize_) {
        numberPixelSize_ = font.pixelSize();
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            QStaticText& text = numberTexts_[static_cast<std::size_t>(k - 1)];
            text.setText(QString::number(k));
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), font);
        }
    }
    return numberTexts_[static_cast<std::size_t>(std::clamp(number, 1, palette::ColorsPerPalette) -
                                                 1)];
}

void ChartGridView::SetCell(Cell cell, int number) {
    if (!cell.Inside()) {
        return;
    }
    numbers_[static_cast<std::size_t>(cell.Index())] = number;
    updateCell(cell);
}

// Leaves the numbers alone: it serves marks whose look depends on something outside this class.
void ChartGridView::UpdateCells(const std::vector<int>& cells) {
    for (const int index : cells) {
        if (index >= 0 && index < chart::GridCells) {
            updateCell(Cell::At(index));
        }
    }
}

RGBValue ChartGridView::ColorOf(int number) const {
    return number >= 1 && number <= palette::ColorsPerPalette
               ? colors_[static_cast<std::size_t>(number - 1)]
               : 0;
}

void ChartGridView::SetMarkPainter(MarkPainter painter) {
    marks_ = std::move(painter);
    update();
}

// The shorter dimension shared among 33 bands, 32 cells and one heading: 540 x 600 pixels give 540
// / 33 = 16. Below 132 pixels the minimum of 4 applies and the grid runs past the widget's edge.
int ChartGridView::CellSide() const {
    return std::max(SmallestSide, std::min(width(), height()) / Bands);
}

// The extra pixel holds the closing line at the right and bottom. Cells of 16 pixels need 16 * 33
// + 1 = 529, from which CellSide() gets 16 again.
QSize ChartGridView::SizeFor(int side) {
    return {side * Bands + 1, side * Bands + 1};
}

QSize ChartGridView::sizeHint() const {
    return SizeFor(16);
}

// The top left corner of cell 1,1, not of the headings, hence the added side. In a widget 600 wide
// with cells of 16, x is (600 - 528) / 2 + 16 = 52. The max keeps the headings at the edge when
// the widget is too small.
QPoint ChartGridView::origin() const {
    // The grid sits in the middle of the widget, its numbers above and to its left.
    const int side = CellSide();
    const int extent = side * Bands;
    return {std::max(0, (width() - extent) / 2) + side,
            std::max(0, (height() - extent) / 2) + side};
}

QRect ChartGridView::CellRect(Cell cell) const {
    const int side = CellSide();
    const QPoint corner = origin();
    return {corner.x() + (cell.column - 1) * side, corner.y() + (cell.row - 1) * side, side, side};
}

// With cells of 16, an offset of -1 gives (-1 - 15) / 16 + 1 = 0, a column outside the grid. Plain
// division would round towards zero and report column 1.
Cell ChartGridView::CellAt(QPoint point) const {
    const int side = CellSide();
    const QPoint offset = point - origin();
    // Floor division, so that points left of or above the grid give cells outside it.
    const auto cellOf = [side](int pixels) {
        return (pixels >= 0 ? pixels / side : (pixels - side + 1) / side) + 1;
    };
    return {cellOf(offset.y()), cellOf(offset.x())};
}

// A cell outside the grid or the present one changes nothing and emits nothing. Both the old and
// new cells are repainted, to remove one frame and draw the other.
void ChartGridView::SetCursorCell(Cell cell) {
    if (!cell.Inside() || cell == cursor_) {
        return;
    }
    const Cell before = cursor_;
    cursor_ = cell;
    updateCell(before);
    updateCell(cursor_);
    tellCursor();
    emit cursorMoved(cursor_.row, cursor_.column);
}

void ChartGridView::updateCell(Cell cell) {
    // The cursor's frame reaches one pixel past the cell.
    update(CellRect(cell).adjusted(-1, -1, 1, 1));
}

// The child number sent here is the index that ChartGridAccessible::child() takes, so the two must
// keep the same row-by-row order. Without focus it stays silent; focusInEvent announces the cell
// later.
void ChartGridView::tellCursor() {
    if (QAccessible::isActive() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(cursor_.Index());
        QAccessible::updateAccessibility(&event);
    }
}

// Paints in layers, each over the last: background, headings, line colour, cells with numbers,
// marks, and the cursor's frame on top.
void ChartGridView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    const int side = CellSide();
    painter.fillRect(dirty, palette().window());
    paintHeadings(painter, dirty, side);

    const QPoint corner = origin();
    // Limits the loops to the rows and columns that the dirty area touches. With the corner at 16
    // and cells of 16, a left edge of 100 gives 84 / 16 + 1 = 6. An area wholly beside the grid is
    // clamped to an edge cell, which the intersection test in eachCell then drops.
    const int firstColumn = std::clamp((dirty.left() - corner.x()) / side + 1, 1, Side);
    const int lastColumn = std::clamp((dirty.right() - corner.x()) / side + 1, 1, Side);
    const int firstRow = std::clamp((dirty.top() - corner.y()) / side + 1, 1, Side);
    const int lastRow = std::clamp((dirty.bottom() - corner.y()) / side + 1, 1, Side);
    const bool numbered = side >= NumberedSide;
    QFont font = painter.font();
    // Cells of 16 pixels get 16 * 9 / 20 = 7; at 12 the division gives 5 and the minimum of 6
    // takes over.
    font.setPixelSize(std::max(6, side * 9 / 20));
    painter.setFont(font);
    const bool lines = side >= 6;
    // The lines between cells are what the cells leave of the grid's own colour.
    const QRect grid(corner, QSize(side * Side + 1, side * Side + 1));
    if (lines) {
        painter.fillRect(dirty.intersected(grid), GridLines);
    }
    const auto eachCell = [&](const auto& paint) {
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const Cell cell{row, column};
                const QRect area = CellRect(cell);
                if (area.intersects(dirty)) {
                    paint(cell, area);
                }
            }
        }
    };
    eachCell([&](Cell cell, const QRect& area) {
        const int number = NumberAt(cell);
        const auto k =
            static_cast<std::size_t>(std::clamp(number, 1, palette::ColorsPerPalette) - 1);
        // Leaving out the first pixel column and row lets the line colour show through. Without
        // lines the cell fills its whole square.
        painter.fillRect(lines ? area.adjusted(1, 1, 0, 0) : area, shades_[k]);
        if (numbered) {
            painter.setPen(inks_[k]);
            const QStaticText& text = numberText(number, font);
            const QSizeF size = text.size();
            painter.drawStaticText(
                QPointF(area.left() + 1 + (area.width() - 1 - size.width()) / 2,
                        area.top() + 1 + (area.height() - 1 - size.height()) / 2),
                text);
        }
    });
    // The marks after every cell, each with the painter as it was and kept to its cell.
    if (marks_) {
        eachCell([&](Cell cell, const QRect& area) {
            painter.save();
            painter.setClipRect(area);
            marks_(painter, area, cell);
            painter.restore();
        });
    }
    if (hasFocus()) {
        const QRect area = CellRect(cursor_);
        if (area.adjusted(-1, -1, 1, 1).intersects(dirty)) {
            // Uses the same contrast rule as the numbers, so the frame stands out against the
            // cell's own colour.
            const QColor ink =
                platform::ToQColor(chart::InkColor(chart::LegibleInk(ColorOf(NumberAt(cursor_)))));
            painter.setPen(QPen(ink, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(area.adjusted(1, 1, -1, -1));
        }
    }
}

// Skips the work when neither strip is dirty, which is usual when single cells inside the grid
// change. It leaves its own font on the painter, so paintEvent sets the cells' font after this
// call.
void ChartGridView::paintHeadings(QPainter& painter, const QRect& dirty, int side) {
    const QPoint corner = origin();
    const QRect top(corner.x(), corner.y() - side, side * Side, side);
    const QRect left(corner.x() - side, corner.y(), side, side * Side);
    if (!dirty.intersects(top) && !dirty.intersects(left)) {
        return;
    }
    QFont font = painter.font();
    font.setPixelSize(std::max(6, side * 2 / 5));
    painter.setFont(font);
    painter.setPen(palette().windowText().color());
    for (int n = 1; n <= Side; ++n) {
        // With cells of 10 pixels the headings drawn are 1, 4, 8, 12 and so on to 32.
        if (side < AllHeadingsSide && n != 1 && n % 4 != 0) {
            continue;
        }
        // As with the cells' numbers, the 32 texts are laid out again only when the pixel size
        // changes; rows and columns share them.
        if (font.pixelSize() != headingPixelSize_) {
            headingPixelSize_ = font.pixelSize();
            for (int k = 1; k <= Side; ++k) {
                QStaticText& text = headingTexts_[static_cast<std::size_t>(k - 1)];
                text.setText(QString::number(k));
                text.setTextFormat(Qt::PlainText);
                text.prepare(QTransform(), font);
            }
        }
        const QStaticText& text = headingTexts_[static_cast<std::size_t>(n - 1)];
        const QSizeF size = text.size();
        // Column numbers centred above their column, row numbers right-aligned beside their row.
        painter.drawStaticText(QPointF(top.x() + (n - 1) * side + (side - size.width()) / 2,
                                       top.y() + (side - size.height()) / 2),
                               text);
        painter.drawStaticText(QPointF(left.x() + side - 2 - size.width(),
                                       left.y() + (n - 1) * side + (side - size.height()) / 2),
                               text);
    }
}

void ChartGridView::mousePressEvent(QMouseEvent* event) {
    const Cell cell = CellAt(event->position().toPoint());
    // A second button pressed during a stroke is ignored, so a stroke keeps the button it began
    // with.
    if (!cell.Inside() || pressed_) {
        event->ignore();
        return;
    }
    pressed_ = true;
    last_ = cell;
    // Focus is taken before the cursor moves, because tellCursor says nothing without it.
    setFocus(Qt::MouseFocusReason);
    SetCursorCell(cell);
    emit cellPressed(cell.row, cell.column, event->button(), event->modifiers());
    event->accept();
}

void ChartGridView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        return;
    }
    const Cell cell = CellAt(event->position().toPoint());
    if (cell == last_) {
        return;
    }
    // Every cell between the last one and this, so that a fast drag leaves no gap; a stroke
    // that leaves the grid goes on where it comes back.
    const std::vector<Cell> crossed = CellsAlong(last_, cell);
    for (const Cell next : crossed) {
        // The starting cell was already reported, by the press or the previous move.
        if (next != last_) {
            emit cellDragged(next.row, next.column);
        }
    }
    // When the pointer is outside, last_ becomes the last cell crossed, or stays put if none was,
    // so the next move continues from there.
    if (cell.Inside()) {
        last_ = cell;
    } else if (!crossed.empty()) {
        last_ = crossed.back();
    }
}

void ChartGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) {
        return;
    }
    // The release point is treated as one more move, so cells crossed since the last move event
    // are reported before cellReleased.
    mouseMoveEvent(event);
    pressed_ = false;
    emit cellReleased(last_.row, last_.column);
}

// Moves a copy of the cursor and lets SetCursorCell judge it: Right from column 32 gives 33, which
// is dropped, so the cursor neither wraps nor leaves the grid. The key is accepted even then and
// does not pass on to the parent widget.
void ChartGridView::keyPressEvent(QKeyEvent* event) {
    Cell next = cursor_;
    switch (event->key()) {
    case Qt::Key_Left:
        --next.column;
        break;
    case Qt::Key_Right:
        ++next.column;
        break;
    case Qt::Key_Up:
        --next.row;
        break;
    case Qt::Key_Down:
        ++next.row;
        break;
    case Qt::Key_Home:
        next.column = 1;
        break;
    case Qt::Key_End:
        next.column = Side;
        break;
    case Qt::Key_Space:
        // Holding Space down activates the cell once, not at every key repeat.
        if (!event->isAutoRepeat()) {
            emit cellActivated(cursor_.row, cursor_.column);
        }
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    SetCursorCell(next);
    event->accept();
}

// The frame is painted only with focus, so the cell needs repainting now, and a screen reader is
// told which cell the focus landed on.
void ChartGridView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    updateCell(cursor_);
    tellCursor();
}

// Repaints the cell without its frame; the cursor keeps its place for when focus returns.
void ChartGridView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    updateCell(cursor_);
}

} // namespace tessarine::editor
