/*
 * Sizes a chart grid inside a scroll area, either fitted to the viewport or at a chosen cell side.
 * The fit_ flag picks the mode: zooming clears it and FitToWindow sets it, and while it is set
 * each resize of the area resizes the grid too. Ctrl+wheel reaches the same zoom methods through
 * an event filter on the grid.
 */
#include "editor/ChartScrollArea.h"

#include <algorithm>

#include <QWheelEvent>

#include "editor/ChartGridView.h"

namespace tessarine::editor {

namespace {

constexpr int SmallestSide = 4;
constexpr int LargestSide = 96;

} // namespace

ChartScrollArea::ChartScrollArea(QWidget* parent) : QScrollArea(parent) {
    grid_ = new ChartGridView;
    setWidget(grid_);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setFocusProxy(grid_);
    grid_->installEventFilter(this);
}

void ChartScrollArea::setCellSide(int side) {
    grid_->resize(ChartGridView::SizeFor(std::clamp(side, SmallestSide, LargestSide)));
}

void ChartScrollArea::ZoomIn() {
    fit_ = false;
    const int side = grid_->CellSide();
    // Below 4 the quarter rounds away (3 * 5 / 4 is 3), so at least one is added; 20 becomes 25.
    setCellSide(std::max(side + 1, side * 5 / 4));
}

void ChartScrollArea::ZoomOut() {
    fit_ = false;
    const int side = grid_->CellSide();
    setCellSide(std::min(side - 1, side * 4 / 5));
}

void ChartScrollArea::FitToWindow() {
    fit_ = true;
    grid_->resize(viewport()->size());
}

void ChartScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (fit_) {
        grid_->resize(viewport()->size());
    }
}

bool ChartScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
            const int steps = wheel->angleDelta().y();
            if (steps > 0) {
                ZoomIn();
            } else if (steps < 0) {
                ZoomOut();
            }
            // Ctrl+wheel stops here even without vertical movement, so it never scrolls.
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace tessarine::editor
