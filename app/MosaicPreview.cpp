/*
 * Shows a finished mosaic picture with a grid and a label on every tile, and turns mouse and
 * keyboard input into signals that carry a tile's column and row. SetMosaic supplies the picture,
 * the grid size and the palette numbers. All geometry starts from designArea, which TileArea
 * divides into tiles; painting and hit testing both go through TileArea, so a click lands on the
 * tile that is drawn there. Columns and rows count from 1, and current_ holds the tile that the
 * keyboard acts on.
 */
#include "app/MosaicPreview.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tessarine {

namespace {

constexpr int PreferredWidth = 576;
constexpr int PreferredHeight = 384;
constexpr int SmallestSide = 160;
constexpr int LabelPadding = 3;

} // namespace

MosaicPreview::MosaicPreview(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips clearing the background, so paintEvent must cover the whole widget itself,
    // even with no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MosaicPreview::SetMosaic(const chart::Mosaic& mosaic, const QImage& image) {
    size_ = mosaic.size;
    // TileLabel reads this list row by row, so the tiles must come in that order.
    palettes_.clear();
    for (const chart::MosaicTile& tile : mosaic.tiles) {
        palettes_.push_back(tile.palette);
    }
    image_ = image;
    // The framed tile stays where it was when the mosaic still has it.
    current_ = {std::clamp(current_.first, 1, size_.columns),
                std::clamp(current_.second, 1, size_.rows)};
    update();
}

QRectF MosaicPreview::designArea() const {
    if (image_.isNull()) {
        return {};
    }
    // Whole pixels per cell where the widget has room for at least one, so that every cell
    // shows as a sharp square; a smaller widget scales down.
    const double fit =
        std::min(double(width()) / image_.width(), double(height()) / image_.height());
    // For example, a 256 x 128 image in a 576 x 384 widget fits 2.25 times, is drawn at 2 as 512 x
    // 256, and starts at (32, 64).
    const double scale = fit >= 1.0 ? std::floor(fit) : fit;
    const QSizeF shown(image_.width() * scale, image_.height() * scale);
    return {QPointF((width() - shown.width()) / 2.0, (height() - shown.height()) / 2.0), shown};
}

QRectF MosaicPreview::TileArea(int column, int row) const {
    const QRectF area = designArea();
    const double tileWidth = area.width() / size_.columns;
    const double tileHeight = area.height() / size_.rows;
    return {area.left() + (column - 1) * tileWidth, area.top() + (row - 1) * tileHeight, tileWidth,
            tileHeight};
}

QString MosaicPreview::TileLabel(int column, int row) const {
    // With four columns, column 2 of row 3 gives 2 * 4 + 1 = 9.
    const auto index = static_cast<std::size_t>((row - 1) * size_.columns + (column - 1));
    if (index >= palettes_.size()) {
        return {};
    }
    return chart::TileNumberText(column, row, size_) + QLatin1Char('\n') +
           chart::TilePaletteText(palettes_[index]);
}

QSize MosaicPreview::sizeHint() const {
    return {PreferredWidth, PreferredHeight};
}

QSize MosaicPreview::minimumSizeHint() const {
    return {SmallestSide, SmallestSide};
}

void MosaicPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (image_.isNull()) {
        return;
    }
    const QRectF area = designArea();
    painter.drawImage(area, image_);
    painter.setPen(QPen(Qt::black, 2));
    // Only the inner borders are drawn here, each at the left edge of the next tile; the outline
    // follows as one rectangle.
    for (int column = 1; column < size_.columns; ++column) {
        const double x = TileArea(column + 1, 1).left();
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (int row = 1; row < size_.rows; ++row) {
        const double y = TileArea(1, row + 1).top();
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter.drawRect(area);

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (int row = 1; row <= size_.rows; ++row) {
        for (int column = 1; column <= size_.columns; ++column) {
            const QString label = TileLabel(column, row);
            const QRectF tile = TileArea(column, row);
            // The 200 x 100 rectangle only serves to measure the two-line label; the plate is
            // moved to the tile's centre afterwards.
            QRectF plate = metrics.boundingRect(QRect(0, 0, 200, 100), Qt::AlignCenter, label);
            plate.adjust(-LabelPadding, -LabelPadding, LabelPadding, LabelPadding);
            plate.moveCenter(tile.center());
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(QColor(255, 255, 255, 220));
            painter.drawRoundedRect(plate, 3, 3);
            painter.setPen(Qt::black);
            painter.drawText(plate, Qt::AlignCenter, label);
        }
    }
    if (hasFocus()) {
        // The brush left from the last plate would otherwise fill the framed tile.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        // The inset of 2 keeps the pen, 3 wide and centred on the line, inside the tile.
        painter.drawRect(TileArea(current_.first, current_.second).adjusted(2, 2, -2, -2));
    }
}

void MosaicPreview::keyPressEvent(QKeyEvent* event) {
    // This is a copy, so current_ changes only when an arrow key reaches the end of the function.
    auto [column, row] = current_;
    switch (event->key()) {
    case Qt::Key_Left:
        column = std::max(1, column - 1);
        break;
    case Qt::Key_Right:
        column = std::min(size_.columns, column + 1);
        break;
    case Qt::Key_Up:
        row = std::max(1, row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(size_.rows, row + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!image_.isNull()) {
            emit tileClicked(column, row);
        }
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    current_ = {column, row};
    update();
    event->accept();
}

void MosaicPreview::mouseMoveEvent(QMouseEvent* event) {
    setCursor(designArea().contains(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

// Returns {0, 0} for a point outside every tile, which callers detect by column > 0. QRectF counts
// its edges as inside, so a point on a shared border belongs to the tile found first, the left or
// upper one.
std::pair<int, int> MosaicPreview::tileAt(const QPointF& point) const {
    for (int row = 1; row <= size_.rows; ++row) {
        for (int column = 1; column <= size_.columns; ++column) {
            if (TileArea(column, row).contains(point)) {
                return {column, row};
            }
        }
    }
    return {0, 0};
}

void MosaicPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !image_.isNull()) {
        if (const auto [column, row] = tileAt(event->position()); column > 0) {
            emit tileClicked(column, row);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void MosaicPreview::contextMenuEvent(QContextMenuEvent* event) {
    if (image_.isNull()) {
        return;
    }
    // The menu key asks for the framed tile's menu, at the tile.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const auto [column, row] = current_;
        emit tileMenuRequested(column, row, mapToGlobal(TileArea(column, row).center().toPoint()));
        return;
    }
    if (const auto [column, row] = tileAt(event->pos()); column > 0) {
        // The frame follows the menu, so later keys start from this tile.
        current_ = {column, row};
        update();
        emit tileMenuRequested(column, row, event->globalPos());
    }
}

} // namespace tessarine
