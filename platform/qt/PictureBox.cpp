/*
 * Shows a small square picture inside a one-pixel border and acts as a button. Pixel writes and
 * painted pictures land in one array, which surface_ wraps as an image and paintEvent draws. Mouse
 * and keyboard both end in the clicked signal with the box's index. The focus handlers remember
 * whether the keyboard brought the focus and show or hide the ring accordingly.
 */
#include "platform/qt/PictureBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/FocusFrame.h"
#include "platform/qt/PictureBoxAccessible.h"

namespace tessarine::platform {

namespace {

constexpr bool inside(int x, int y) {
    return x >= 0 && y >= 0 && x < PictureBox::SurfaceSide && y < PictureBox::SurfaceSide;
}

constexpr std::size_t offset(int x, int y) {
    return static_cast<std::size_t>(y) * PictureBox::SurfaceSide + static_cast<std::size_t>(x);
}

} // namespace

// surface_ is built over the memory of pixels_ without copying, so a value stored through SetPixel
// is at once part of the image that paintEvent draws.
PictureBox::PictureBox(int index, QWidget* parent)
    : QWidget(parent), index_(index),
      surface_(reinterpret_cast<uchar*>(pixels_.data()), SurfaceSide, SurfaceSide,
               SurfaceSide * static_cast<int>(sizeof(QRgb)), QImage::Format_RGB32) {
    // The paint event covers every pixel of the box, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    resize(OuterSide, OuterSide);
    Clear();
    InstallPictureBoxAccessibility();
}

RGBValue PictureBox::GetPixel(int x, int y) const {
    return inside(x, y) ? FromQRgb(pixels_[offset(x, y)]) : FailedPixelRead;
}

void PictureBox::SetPixel(int x, int y, RGBValue colour) {
    if (inside(x, y)) {
        // No repaint is scheduled here, so many pixels can be set cheaply; the caller shows them
        // with Refresh().
        pixels_[offset(x, y)] = ToQRgb(colour);
    }
}

void PictureBox::Refresh() {
    // Unlike update(), which waits for the event loop, repaint() paints before it returns.
    repaint();
}

void PictureBox::SetPicture(const QImage& picture) {
    // The back colour goes in first, so it shows through transparent parts and fills what a
    // smaller picture leaves uncovered. The picture is drawn unscaled from the top left, and
    // anything beyond the surface is cut off.
    Clear();
    QPainter painter(&surface_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, picture);
    painter.end();
    update();
}

void PictureBox::Clear() {
    pixels_.fill(BackColor().rgb());
    update();
}

QImage PictureBox::Surface() const {
    // A deep copy: a plain QImage copy would still refer to pixels_, change with later writes and
    // outlive its memory once the box is gone.
    return surface_.copy();
}

QColor PictureBox::BackColor() const {
    return palette().color(QPalette::Base);
}

QColor PictureBox::ForeColor() const {
    return palette().color(QPalette::Text);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The border: a single line in the frame colour of the style, one pixel wide.
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its given size, hence the
    // - 1.
    painter.drawRect(0, 0, OuterSide - 1, OuterSide - 1);
    painter.drawImage(BorderWidth, BorderWidth, surface_);
    // A box stretched beyond its outer size shows back colour around the surface.
    const QRect used(0, 0, OuterSide, OuterSide);
    if (!used.contains(rect())) {
        const QRegion rest = QRegion(rect()).subtracted(used);
        for (const QRect& part : rest) {
            painter.fillRect(part, BackColor());
        }
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
    QWidget::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // Worked out before pressed_ is reset below. A click needs the left button to go down on this
    // box and come up inside it, so dragging off before release cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
    }
    if (click) {
        emit clicked(index_);
    }
    QWidget::mouseReleaseEvent(event);
}

void PictureBox::Click() {
    emit clicked(index_);
}

bool PictureBox::FocusFrameShown() const {
    return focusFrame_ != nullptr && focusFrame_->isVisible();
}

void PictureBox::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        keyboardFocus_ = true;
    } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        // A click, or the program moving the focus: no frame. Coming back from another
        // window or a menu keeps what the focus was.
        keyboardFocus_ = false;
    }
    // The ring is a sibling of the box and needs a common parent. It is made on first need and
    // then reused.
    if (keyboardFocus_ && parentWidget() != nullptr) {
        if (focusFrame_ == nullptr) {
            focusFrame_ = new FocusFrame(this);
        }
        focusFrame_->ShowAround();
    }
}

void PictureBox::focusOutEvent(QFocusEvent* event) {
    // Losing the focus to another window or a menu keeps the flag, so the ring returns with the
    // focus; the ring itself is hidden in either case.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        keyboardFocus_ = false;
    }
    if (focusFrame_ != nullptr) {
        focusFrame_->hide();
    }
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, which must not count as a modifier here.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    // Auto-repeat is left out so that holding the key down gives one click.
    if (plain && !event->isAutoRepeat() &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tessarine::platform
