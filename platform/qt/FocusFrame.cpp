/*
 * Draws a highlight ring around a sibling widget. The constructor hooks into the target's events,
 * and each move or resize makes follow() recompute geometry and mask, so the ring keeps its place
 * even while hidden. Painting fills the whole rectangle and leaves it to the mask to cut out the
 * ring.
 */
#include "platform/qt/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace tessarine::platform {

namespace {

constexpr int Outset = FocusFrame::Gap + FocusFrame::Width;

} // namespace

FocusFrame::FocusFrame(QWidget* target) : QWidget(target->parentWidget()), target_(target) {
    setObjectName(target->objectName() + QStringLiteral(" focus frame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    target->installEventFilter(this);
}

void FocusFrame::ShowAround() {
    follow();
    raise();
    show();
}

void FocusFrame::follow() {
    if (target_.isNull()) {
        return;
    }
    // The target's geometry is in its parent's coordinates, which this sibling shares. A 100 x 50
    // target at (10, 10) gives a 106 x 56 frame at (7, 7), with a 102 x 52 hole.
    const QRect around = target_->geometry().adjusted(-Outset, -Outset, Outset, Outset);
    setGeometry(around);
    // Only the ring belongs to this widget: the target and the gap stay the target's and
    // its parent's to paint.
    const QRect outer(0, 0, around.width(), around.height());
    setMask(QRegion(outer).subtracted(QRegion(outer.adjusted(Width, Width, -Width, -Width))));
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        follow();
    }
    // The event is only observed here, so the target still receives it.
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
}

} // namespace tessarine::platform
