// The Design View's painted chart: the back colour, the caption label, the cells and the
// legend painted once into a kept image, the cells from stamps painted once per look, and
// the scroll bars of a chart larger than the screen.
#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QHashFunctions>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "platform/SystemColors.h"
#include "platform/qt/QtColors.h"
#include "template/frmTemplate.h"

namespace tessarine {
namespace {

// Labels drawn whole into small images this size at most, in device pixels; the stamps
// kept at once, past which all are dropped and painted afresh as they are needed.
constexpr int LargestStampSide = 96;
constexpr qsizetype StampsKept = 512;
constexpr int StampMargin = 2;

// Whether copying the stamp over any pixels gives what painting its label there gives.
// Fully opaque pixels replace what lies below, exactly as the label's fill and the text on
// it do, and fully transparent ones leave it, like the pixels the label does not touch. A
// partly transparent pixel is the edge of text beyond the fill, which drawn on the pixel
// below would round otherwise; a touched pixel in the outermost ring may have lost more of
// that text beyond the stamp's edge. Either makes the label one to paint directly.
bool copiesExactly(const QImage& stamp) {
    const int lastX = stamp.width() - 1;
    const int lastY = stamp.height() - 1;
    for (int y = 0; y <= lastY; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(stamp.constScanLine(y));
        for (int x = 0; x <= lastX; ++x) {
            const int alpha = qAlpha(line[x]);
            const bool edge = x == 0 || y == 0 || x == lastX || y == lastY;
            if ((alpha != 0 && alpha != 255) || (edge && alpha != 0)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// What makes two labels paint the same pixels, up to a shift by whole device pixels: the
// caption, font size, colours and size, and where the label starts within its first
// device pixel.
struct LabelLook {
    QString caption;
    float fontSize = 0;
    std::uint32_t backColor = 0;
    std::uint32_t foreColor = 0;
    float width = 0;
    float height = 0;
    double leftWithinPixel = 0;
    double topWithinPixel = 0;
    qreal ratio = 1;
    bool operator==(const LabelLook&) const = default;
};

size_t qHash(const LabelLook& look, size_t seed = 0) {
    return qHashMulti(seed, look.caption, look.fontSize, look.backColor, look.foreColor, look.width,
                      look.height, look.leftWithinPixel, look.topWithinPixel, look.ratio);
}

// A stamp is the label painted alone on a transparent image, at the same place within a
// device pixel as the label itself; copied over what lies below, its opaque pixels (the
// label's fill and the text on it) are the very pixels that painting the label there
// gives, and its transparent ones leave the pixels below as they are. A null image marks a
// look that has to be painted directly: text that may reach beyond the label's fill.
class LabelStamps {
public:
    struct Stamp {
        QImage image;
        // Where the image's top left lies from the label's first device pixel.
        QPoint offset;
    };
    QHash<LabelLook, Stamp> images;
};

// The stamp cut down to the pixels it touches, and opaque where all of them are, which
// copies fastest; a null image where it cannot be copied exactly.
static LabelStamps::Stamp trimmedStamp(const QImage& painted) {
    if (!copiesExactly(painted)) {
        return {};
    }
    QRect touched;
    bool opaque = true;
    for (int y = 0; y < painted.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < painted.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                touched |= QRect(x, y, 1, 1);
            }
        }
    }
    if (touched.isEmpty()) {
        return {};
    }
    for (int y = touched.top(); opaque && y <= touched.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = touched.left(); x <= touched.right(); ++x) {
            opaque = opaque && qAlpha(line[x]) == 255;
        }
    }
    QImage image = painted.copy(touched);
    if (opaque) {
        image.convertTo(QImage::Format_RGB32);
    }
    image.setDevicePixelRatio(painted.devicePixelRatio());
    return {image, touched.topLeft() - QPoint(StampMargin, StampMargin)};
}

void frmTemplate::StampsDeleter::operator()(LabelStamps* stamps) const {
    delete stamps;
}

frmTemplate::~frmTemplate() {
    stopFollowing();
}

void frmTemplate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chartCacheStale_ = true;
    placeScrollBars();
}

// Bars only where the chart is wider or taller than the part of the window that shows it.
void frmTemplate::placeScrollBars() {
    if (horizontalBar_ == nullptr) {
        return;
    }
    if (!scrolling_) {
        horizontalBar_->hide();
        verticalBar_->hide();
        horizontalBar_->setValue(0);
        verticalBar_->setValue(0);
        return;
    }
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool across = false;
    bool down = false;
    for (int pass = 0; pass < 2; ++pass) {
        across = chartSize_.width() > width() - (down ? bar : 0);
        down = chartSize_.height() > height() - (across ? bar : 0);
    }
    const QSize view(width() - (down ? bar : 0), height() - (across ? bar : 0));
    const auto place = [](QScrollBar* scrollBar, bool shown, const QRect& where, int range,
                          int page) {
        scrollBar->setVisible(shown);
        scrollBar->setGeometry(where);
        scrollBar->setRange(0, shown ? std::max(range - page, 0) : 0);
        scrollBar->setPageStep(std::max(page, 1));
        scrollBar->setSingleStep(std::max(page / 20, 1));
    };
    place(horizontalBar_, across, QRect(0, view.height(), view.width(), bar), chartSize_.width(),
          view.width());
    place(verticalBar_, down, QRect(view.width(), 0, bar, view.height()), chartSize_.height(),
          view.height());
}

QRect frmTemplate::chartViewport() const {
    QRect viewport = rect();
    if (scrolling_ && horizontalBar_ != nullptr) {
        if (horizontalBar_->isVisibleTo(this)) {
            viewport.setBottom(horizontalBar_->geometry().top() - 1);
        }
        if (verticalBar_->isVisibleTo(this)) {
            viewport.setRight(verticalBar_->geometry().left() - 1);
        }
    }
    return viewport;
}

QPoint frmTemplate::scrollOffset() const {
    if (!scrolling_ || horizontalBar_ == nullptr) {
        return QPoint(0, 0);
    }
    return QPoint(horizontalBar_->value(), verticalBar_->value());
}

void frmTemplate::wheelEvent(QWheelEvent* event) {
    if (!scrolling_ || horizontalBar_ == nullptr) {
        QWidget::wheelEvent(event);
        return;
    }
    // The wheel scrolls down and up, or across with the Alt key or where only the width
    // overflows, as in any scrolled view.
    const bool acrossOnly = !verticalBar_->isVisibleTo(this);
    QScrollBar* target =
        (event->modifiers() & Qt::AltModifier) || acrossOnly ? horizontalBar_ : verticalBar_;
    QCoreApplication::sendEvent(target, event);
}
// From the bottom up: the back colour, the caption label, the cells and the legend (whose
// first label overlaps the caption's bottom edge). Everything here lies below the picture
// and the bars, so it can be painted once and kept.
void frmTemplate::paintLabels(QPainter& painter, const QRectF& dirty, qreal ratio) {
    painter.fillRect(dirty, platform::ToQColor(backColor_));
    paintLabel(painter, colors_.front(), dirty);
    for (const TemplateLabel& cell : cells_) {
        if (!cell.visible ||
            !QRectF(cell.left, cell.top, cell.width, cell.height).intersects(dirty) ||
            !paintStamp(painter, cell, ratio)) {
            paintLabel(painter, cell, dirty);
        }
    }
    for (std::size_t k = 1; k < colors_.size(); ++k) {
        paintLabel(painter, colors_[k], dirty);
    }
}

// Copies the label's stamp into place, painting the stamp first where it is new. Returns
// false for a label that is to be painted directly.
bool frmTemplate::paintStamp(QPainter& painter, const TemplateLabel& label, qreal ratio) {
    // Shifts by whole device pixels are exact for these ratios only; labels with system
    // colours follow the widget's palette and are few.
    const QTransform toDevice = painter.deviceTransform();
    if ((ratio != 1 && ratio != 2) || label.border || platform::IsSystemColor(label.backColor) ||
        platform::IsSystemColor(label.foreColor) || toDevice.type() > QTransform::TxScale ||
        toDevice.m11() != ratio || toDevice.m22() != ratio) {
        return false;
    }
    const double deviceLeft = double{label.left} * ratio + toDevice.dx();
    const double deviceTop = double{label.top} * ratio + toDevice.dy();
    const double pixelLeft = std::floor(deviceLeft);
    const double pixelTop = std::floor(deviceTop);
    const double pixelsWide = std::ceil(deviceLeft + double{label.width} * ratio) - pixelLeft;
    const double pixelsHigh = std::ceil(deviceTop + double{label.height} * ratio) - pixelTop;
    if (!(pixelsWide >= 1 && pixelsHigh >= 1 && pixelsWide <= LargestStampSide &&
          pixelsHigh <= LargestStampSide)) {
        return false;
    }
    const LabelLook look{label.caption,          label.fontSize,       label.backColor,
                         label.foreColor,        label.width,          label.height,
                         deviceLeft - pixelLeft, deviceTop - pixelTop, ratio};
    if (!stamps_) {
        stamps_.reset(new LabelStamps);
    }
    auto found = stamps_->images.find(look);
    if (found == stamps_->images.end()) {
        if (stamps_->images.size() >= StampsKept) {
            stamps_->images.clear();
        }
        // Painted with a margin of transparent pixels all round, for text that reaches
        // beyond the label's fill.
        QImage stamp(static_cast<int>(pixelsWide) + 2 * StampMargin,
                     static_cast<int>(pixelsHigh) + 2 * StampMargin,
                     QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        stamp.setDevicePixelRatio(ratio);
        {
            QPainter stampPainter(&stamp);
            stampPainter.translate((toDevice.dx() - pixelLeft + StampMargin) / ratio,
                                   (toDevice.dy() - pixelTop + StampMargin) / ratio);
            paintLabel(stampPainter, label,
                       QRectF(label.left, label.top, label.width, label.height));
        }
        found = stamps_->images.insert(look, trimmedStamp(stamp));
    }
    if (found->image.isNull()) {
        return false;
    }
    // Placed in whole device pixels: for these ratios the position that the painter's
    // transform takes to a whole pixel is exact.
    painter.drawImage(QPointF((pixelLeft + found->offset.x() - toDevice.dx()) / ratio,
                              (pixelTop + found->offset.y() - toDevice.dy()) / ratio),
                      found->image);
    return true;
}

// The cache holds the chart pixels in view, at the painting device's pixel ratio.
void frmTemplate::updateChartCache(qreal ratio) {
    const QRect area(scrollOffset(), chartViewport().size());
    if (!chartCacheStale_ && chartCacheArea_ == area && chartCache_.devicePixelRatio() == ratio) {
        return;
    }
    const QSize pixels(static_cast<int>(std::ceil(area.width() * ratio)),
                       static_cast<int>(std::ceil(area.height() * ratio)));
    if (chartCache_.size() != pixels) {
        chartCache_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    chartCache_.setDevicePixelRatio(ratio);
    QPainter painter(&chartCache_);
    painter.translate(-area.topLeft());
    paintLabels(painter, QRectF(area), ratio);
    chartCacheArea_ = area;
    chartCacheStale_ = false;
}

} // namespace tessarine
