// The keyboard aspect of the "Design View": Escape closes the window wherever the focus is,
// and the window itself takes the focus, with a cursor on one cell of the chart that the
// arrow keys move and a screen reader reads cell by cell. The cursor is drawn only once a
// key has moved it, so that the chart looks as it always did to a mouse.

#include <algorithm>

#include <QAccessible>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>

#include "template/TemplateAccessible.h"
#include "template/frmTemplate.h"

namespace tessarine {

namespace {

constexpr int Side = 32;
constexpr int CellsInChart = Side * Side;

} // namespace

void frmTemplate::setUpKeyboard() {
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    closeKey->setObjectName(QStringLiteral("closeKey"));
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    // The window is the one stop: a focus of its own also sends the Menu key here, and not
    // to a window the focus was in before.
    setFocusPolicy(Qt::StrongFocus);
}

bool frmTemplate::chartShown() const {
    return CellCount() > CellsInChart;
}

void frmTemplate::keyPressEvent(QKeyEvent* event) {
    if (!chartShown()) {
        QWidget::keyPressEvent(event);
        return;
    }
    int row = cursorCell_ / Side;
    int column = cursorCell_ % Side;
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Left:
        --column;
        break;
    case Qt::Key_Right:
        ++column;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Home:
        column = 0;
        row = control ? 0 : row;
        break;
    case Qt::Key_End:
        column = Side - 1;
        row = control ? Side - 1 : row;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    MoveCursor(std::clamp(row, 0, Side - 1), std::clamp(column, 0, Side - 1));
    event->accept();
}

void frmTemplate::MoveCursor(int row, int column) {
    cursorCell_ = row * Side + column;
    cursorShown_ = true;
    showCursorCell();
    update();
    tellCursor();
}

void frmTemplate::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    tellCursor();
}

void frmTemplate::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// A chart larger than the window scrolls to the cursor's cell.
void frmTemplate::showCursorCell() {
    if (!scrolling_ || horizontalBar_ == nullptr || !chartShown()) {
        return;
    }
    const TemplateLabel& cell = Label(templates::LabelId::Cell(cursorCell_ + 1));
    const QRect area = QRectF(cell.left, cell.top, cell.width, cell.height).toAlignedRect();
    const QRect viewport = chartViewport().translated(scrollOffset());
    if (area.left() < viewport.left() || area.right() > viewport.right()) {
        horizontalBar_->setValue(area.center().x() - viewport.width() / 2);
    }
    if (area.top() < viewport.top() || area.bottom() > viewport.bottom()) {
        verticalBar_->setValue(area.center().y() - viewport.height() / 2);
    }
}

// The cell under the cursor becomes what a screen reader reads.
void frmTemplate::tellCursor() {
    if (!QAccessible::isActive() || !hasFocus() || !chartShown()) {
        return;
    }
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* chart =
        view != nullptr ? view->child(TemplateAccessible::Chart) : nullptr;
    QAccessibleInterface* cell =
        chart != nullptr && chart->tableInterface() != nullptr
            ? chart->tableInterface()->cellAt(cursorCell_ / Side, cursorCell_ % Side)
            : nullptr;
    if (cell != nullptr) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void frmTemplate::paintCursor(QPainter& painter) const {
    if (!cursorShown_ || !hasFocus() || !chartShown()) {
        return;
    }
    const TemplateLabel& cell = Label(templates::LabelId::Cell(cursorCell_ + 1));
    const QRectF area(cell.left, cell.top, cell.width, cell.height);
    // White round black, seen on light and dark cells alike.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace tessarine
