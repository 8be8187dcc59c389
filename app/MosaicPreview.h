#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

#include "chart/qt/MosaicPages.h"

namespace tessarine {

// The whole design of a mosaic as its tiles will look, scaled to the widget by whole
// pixels where it can, with a line between the tiles and each tile's number and palette
// on it. A click on a tile signals which one; the widget itself changes nothing. From the
// keyboard the arrow keys move a frame from tile to tile, Enter or Space opens the framed
// tile and the menu key asks for its menu.
class MosaicPreview final : public QWidget {
    Q_OBJECT

public:
    explicit MosaicPreview(QWidget* parent = nullptr);

    // Shows the mosaic; the image is its design at one pixel per cell.
    void SetMosaic(const chart::Mosaic& mosaic, const QImage& image);

    // Where the tile of column and row (from 1) is drawn, for tests that click it.
    [[nodiscard]] QRectF TileArea(int column, int row) const;
    // The labels drawn on the tile: "3" and "P7".
    [[nodiscard]] QString TileLabel(int column, int row) const;
    // The tile the keyboard works on: column and row from 1.
    [[nodiscard]] std::pair<int, int> CurrentTile() const { return current_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void tileClicked(int column, int row);
    // A right-click on a tile, with where the menu goes on the screen.
    void tileMenuRequested(int column, int row, const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] QRectF designArea() const;
    // The tile under a point of the widget: column and row, or {0, 0} outside the design.
    [[nodiscard]] std::pair<int, int> tileAt(const QPointF& point) const;

    chart::MosaicSize size_;
    std::vector<int> palettes_; // each tile's, in reading order
    QImage image_;
    std::pair<int, int> current_{1, 1};
};

} // namespace tessarine
