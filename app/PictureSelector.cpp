/*
 * Shows a picture scaled to fit the widget and lets the user move and resize a selection of fixed
 * shape on it by mouse or keys. The selection is kept in picture pixels and converted to widget
 * coordinates for drawing and for finding what the mouse is on. SetPicture(), SetBoxShape(), drags
 * and keys all end in SetSelection(), which fits the rectangle into the picture, repaints and
 * emits the signal. Callers may therefore pass it a rectangle that is too large or partly outside.
 */
#include "app/PictureSelector.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "picture/Resample.h"

namespace tessarine {

namespace {

constexpr int PreferredSide = 480;
constexpr int SmallestWidgetSide = 200;
// How near a corner, in screen pixels, the mouse must be to resize rather than move.
constexpr double CornerGrip = 8.0;
constexpr int HandleSide = 7;
// Arrows with Shift move eight result pixels at a time.
constexpr double FastSteps = 8.0;
// The selection never becomes smaller than this many picture pixels across (or the
// picture's own shorter side, when that is smaller).
constexpr double SmallestSelection = 8.0;
constexpr int ShadeAlpha = 140;

} // namespace

// Strong focus brings the arrow keys here after a click or Tab. Mouse tracking delivers moves
// without a pressed button, which the cursor shape needs. As an opaque widget it gets no
// background from Qt, so paintEvent() must fill its whole area.
PictureSelector::PictureSelector(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureSelector::SetPicture(const QImage& picture) {
    picture_ = picture;
    centreSelection();
    update();
}

// An empty box is ignored, which keeps aspect_ above zero for the divisions by it. The same box
// again is ignored too, so that the user's selection is not centred anew.
void PictureSelector::SetBoxShape(QSize box) {
    if (box.width() <= 0 || box.height() <= 0 || box == box_) {
        return;
    }
    box_ = box;
    // The conversion to double keeps the fraction: a box of 3 by 2 gives 1.5, not 1.
    aspect_ = double(box.width()) / box.height();
    centreSelection();
    update();
}

// Takes the largest selection that fits. With a picture of 400 by 300 and an aspect of 1 it is 300
// by 300, starting at (50, 0).
void PictureSelector::centreSelection() {
    const double width = largestSide();
    const double height = width / aspect_;
    SetSelection(QRectF((picture_.width() - width) / 2.0, (picture_.height() - height) / 2.0, width,
                        height));
}

// The sides below are the selection's widths; its height is the width over the aspect.
double PictureSelector::smallestSide() const {
    // The limit applies to the shorter side: an aspect of 2 gives a width of 16 and so a height of
    // 8. Capping it at largestSide() keeps the bounds of the clamps in order on tiny pictures.
    return std::min<double>(SmallestSelection * std::max(1.0, aspect_), largestSide());
}

// In a picture of 400 by 300, an aspect of 2 allows the full width of 400, with a height of 200;
// an aspect of 0.5 allows only 150, with a height of 300.
double PictureSelector::largestSide() const {
    return std::min<double>(picture_.width(), picture_.height() * aspect_);
}

// One step is one pixel of the result, measured in picture pixels: a selection 600 wide for a box
// 240 wide moves by 2.5. It is never less than one picture pixel.
double PictureSelector::keyStep() const {
    return std::max(1.0, selection_.width() / box_.width());
}

// The size is settled first, then the position, so a selection pushed over an edge stops there at
// its full size. If the given shape does not match the aspect, the side that allows less decides.
void PictureSelector::SetSelection(const QRectF& square) {
    if (picture_.isNull()) {
        return;
    }
    const double side = std::clamp(std::min(square.width(), square.height() * aspect_),
                                   smallestSide(), largestSide());
    const double height = side / aspect_;
    const double left = std::clamp(square.left(), 0.0, picture_.width() - side);
    // Rounding in the division by the aspect can make the height a trace larger than the picture;
    // the inner max keeps the upper bound from falling below zero.
    const double top = std::clamp(square.top(), 0.0, std::max(0.0, picture_.height() - height));
    const QRectF kept(left, top, side, height);
    // Without a change there is no signal, so pushing on against an edge tells listeners nothing
    // new.
    if (kept == selection_) {
        return;
    }
    selection_ = kept;
    update();
    emit selectionChanged(selection_);
}

// Ends a drag in progress. The selection itself is kept and is drawn again once enabled.
void PictureSelector::SetSelectionEnabled(bool enabled) {
    selectionEnabled_ = enabled;
    drag_ = Drag::None;
    update();
}

// Widget pixels per picture pixel; the tighter direction decides, so the whole picture shows.
// Without a picture, 1 avoids a division by zero.
double PictureSelector::scale() const {
    if (picture_.isNull()) {
        return 1.0;
    }
    return std::min(double(width()) / picture_.width(), double(height()) / picture_.height());
}

// The picture is centred, with the spare room split equally between two sides.
QRectF PictureSelector::PictureArea() const {
    const double s = scale();
    const QSizeF shown(picture_.width() * s, picture_.height() * s);
    return {QPointF((width() - shown.width()) / 2.0, (height() - shown.height()) / 2.0), shown};
}

QPointF PictureSelector::WidgetPoint(QPointF picturePoint) const {
    return PictureArea().topLeft() + picturePoint * scale();
}

// The inverse of WidgetPoint(). A point beside the picture gives coordinates outside it, which
// SetSelection() deals with later.
QPointF PictureSelector::picturePoint(QPointF widgetPoint) const {
    return (widgetPoint - PictureArea().topLeft()) / scale();
}

QRectF PictureSelector::widgetSelection() const {
    return {WidgetPoint(selection_.topLeft()), WidgetPoint(selection_.bottomRight())};
}

QSize PictureSelector::sizeHint() const {
    return {PreferredSide, PreferredSide};
}

QSize PictureSelector::minimumSizeHint() const {
    return {SmallestWidgetSide, SmallestWidgetSide};
}

void PictureSelector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (picture_.isNull()) {
        return;
    }
    const QRectF area = PictureArea();
    // Smooths only when the picture is shrunk; enlarged, its pixels keep hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale() < 1.0);
    painter.drawImage(area, picture_);
    if (!selectionEnabled_) {
        return;
    }
    // Shade what the selection leaves out, then frame the selection in black and white
    // so that it shows on any picture.
    const QRectF chosen = widgetSelection();
    QPainterPath outside;
    outside.addRect(area);
    QPainterPath inside;
    inside.addRect(chosen);
    // Subtracting the selection's path from the picture's leaves the chosen part unshaded and the
    // margins around the picture untouched.
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, ShadeAlpha));
    painter.setBrush(Qt::NoBrush);
    // The white line runs along the middle of the wider black one, which leaves a black edge on
    // both sides of it.
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(chosen);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(chosen);
    for (const QPointF corner :
         {chosen.topLeft(), chosen.topRight(), chosen.bottomLeft(), chosen.bottomRight()}) {
        const QRectF handle(corner.x() - HandleSide / 2.0, corner.y() - HandleSide / 2.0,
                            HandleSide, HandleSide);
        painter.fillRect(handle, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(handle);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PictureSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selectionEnabled_ || picture_.isNull()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    const QRectF chosen = widgetSelection();
    // Both are kept for the whole drag, so that each move is measured from the press and not from
    // the last move.
    selectionAtStart_ = selection_;
    dragStart_ = picturePoint(at);
    // A press near a corner resizes about the opposite corner; one inside moves.
    const std::pair<QPointF, QPointF> corners[] = {
        {chosen.topLeft(), selection_.bottomRight()},
        {chosen.topRight(), selection_.bottomLeft()},
        {chosen.bottomLeft(), selection_.topRight()},
        {chosen.bottomRight(), selection_.topLeft()},
    };
    for (const auto& [corner, opposite] : corners) {
        if (std::abs(at.x() - corner.x()) <= CornerGrip &&
            std::abs(at.y() - corner.y()) <= CornerGrip) {
            drag_ = Drag::Resize;
            anchor_ = opposite;
            return;
        }
    }
    drag_ = chosen.contains(at) ? Drag::Move : Drag::None;
}

void PictureSelector::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = picturePoint(event->position());
    if (drag_ == Drag::Move) {
        // Counting from the start means that a mouse that went past an edge and came back finds
        // the selection under it again, with no offset left over.
        SetSelection(selectionAtStart_.translated(at - dragStart_));
    } else if (drag_ == Drag::Resize) {
        // The square grows from the anchor towards the mouse, as far as the farther of
        // the two distances, and stays inside the picture on the anchor's side.
        const double towardsX = at.x() - anchor_.x();
        const double towardsY = at.y() - anchor_.y();
        // The largest width between the anchor and the picture's edges on the mouse's side.
        // Heights are multiplied by the aspect so that they compare as widths.
        const double room =
            std::min(towardsX >= 0 ? picture_.width() - anchor_.x() : anchor_.x(),
                     (towardsY >= 0 ? picture_.height() - anchor_.y() : anchor_.y()) * aspect_);
        // With an aspect of 2 and the mouse 60 right of and 40 below the anchor, the widths are 60
        // and 80, so the side is 80 and the height 40. The max in the upper bound keeps the clamp
        // valid when the anchor is nearer to an edge than the smallest side; SetSelection() then
        // shifts the result inside.
        const double side = std::clamp(std::max(std::abs(towardsX), std::abs(towardsY) * aspect_),
                                       smallestSide(), std::max(smallestSide(), room));
        const double height = side / aspect_;
        // The anchor stays the corner away from the mouse, so dragging across it turns the
        // selection over to the other side.
        const double left = towardsX >= 0 ? anchor_.x() : anchor_.x() - side;
        const double top = towardsY >= 0 ? anchor_.y() : anchor_.y() - height;
        SetSelection(QRectF(left, top, side, height));
    } else if (selectionEnabled_) {
        const QRectF chosen = widgetSelection();
        const QPointF p = event->position();
        const bool nearCorner = [&] {
            for (const QPointF corner :
                 {chosen.topLeft(), chosen.topRight(), chosen.bottomLeft(), chosen.bottomRight()}) {
                if (std::abs(p.x() - corner.x()) <= CornerGrip &&
                    std::abs(p.y() - corner.y()) <= CornerGrip) {
                    return true;
                }
            }
            return false;
        }();
        setCursor(nearCorner ? Qt::SizeFDiagCursor
                             : (chosen.contains(p) ? Qt::SizeAllCursor : Qt::ArrowCursor));
    }
    QWidget::mouseMoveEvent(event);
}

void PictureSelector::mouseReleaseEvent(QMouseEvent* event) {
    // Another button released during a drag does not end it.
    if (event->button() == Qt::LeftButton) {
        drag_ = Drag::None;
    }
    QWidget::mouseReleaseEvent(event);
}

void PictureSelector::keyPressEvent(QKeyEvent* event) {
    if (!selectionEnabled_ || picture_.isNull()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // "+" is Shift and "=" on most keyboards, so Shift makes no fast step of it: it grows
    // the square by one step, as "-" shrinks it.
    const bool fast =
        event->modifiers().testFlag(Qt::ShiftModifier) && event->key() != Qt::Key_Plus;
    const double step = keyStep() * (fast ? FastSteps : 1.0);
    const QPointF centre = selection_.center();
    auto resizedBy = [&](double change) {
        // Without the max, shrinking a small selection could give a negative width. Growth needs
        // no limit here, as SetSelection() applies it.
        const double side = std::max(smallestSide(), selection_.width() + change);
        const double height = side / aspect_;
        return QRectF(centre.x() - side / 2, centre.y() - height / 2, side, height);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        SetSelection(selection_.translated(-step, 0));
        break;
    case Qt::Key_Right:
        SetSelection(selection_.translated(step, 0));
        break;
    case Qt::Key_Up:
        SetSelection(selection_.translated(0, -step));
        break;
    case Qt::Key_Down:
        SetSelection(selection_.translated(0, step));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: // + without Shift on most keyboards
        // Twice the step, because the change is shared by two sides: each edge moves by one step
        // and the centre stays.
        SetSelection(resizedBy(2 * step));
        break;
    case Qt::Key_Minus:
        SetSelection(resizedBy(-2 * step));
        break;
    default:
        // Other keys go on to the base class and return before accept(), so that they can still
        // reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace tessarine
