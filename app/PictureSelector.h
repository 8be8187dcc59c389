#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

namespace tessarine {

// The whole picture, scaled to fit the widget, with a square selection over it (or one of
// the shape of another box, such as a mosaic's 3:2). The mouse drags the selection inside
// the picture and resizes it at its corners; the arrow keys move it and + and - resize it
// about its centre. The selection is kept in the picture's own pixels, so its edges may
// lie inside pixels.
class PictureSelector final : public QWidget {
    Q_OBJECT

public:
    explicit PictureSelector(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    // The shape of the box the selection is fitted to, 32 x 32 unless set; a new shape
    // puts the largest selection of that shape at the picture's centre.
    void SetBoxShape(QSize box);
    [[nodiscard]] QRectF Selection() const { return selection_; }
    // Keeps the selection in the box's shape, inside the picture and between the smallest
    // and the largest size.
    void SetSelection(const QRectF& square);
    // With the selection off (in the modes that take the whole picture) it is neither
    // drawn nor moved.
    void SetSelectionEnabled(bool enabled);
    [[nodiscard]] bool SelectionEnabled() const { return selectionEnabled_; }

    // Where the picture is drawn and its scale, for tests that drag with the mouse.
    [[nodiscard]] QRectF PictureArea() const;
    [[nodiscard]] QPointF WidgetPoint(QPointF picturePoint) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void selectionChanged(const QRectF& selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize };

    [[nodiscard]] double scale() const;
    [[nodiscard]] QPointF picturePoint(QPointF widgetPoint) const;
    [[nodiscard]] QRectF widgetSelection() const;
    [[nodiscard]] double smallestSide() const;
    [[nodiscard]] double largestSide() const;
    // The side a key press adds or takes away, and the distance an arrow moves: one pixel
    // of the 32 x 32 result, and never less than one picture pixel.
    [[nodiscard]] double keyStep() const;

    // The selection at the centre, as large as the picture allows in the box's shape.
    void centreSelection();

    QImage picture_;
    QSize box_{32, 32};
    double aspect_ = 1.0; // the box's width over its height
    QRectF selection_;
    bool selectionEnabled_ = true;
    Drag drag_ = Drag::None;
    QPointF dragStart_; // in picture pixels
    QRectF selectionAtStart_;
    QPointF anchor_; // the corner that stays put while resizing
};

} // namespace tessarine
