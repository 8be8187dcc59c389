#include "template/frmTemplate.h"

#include <algorithm>
#include <cmath>

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include "palette/Color.h"
#include "platform/RandomGenerator.h"
#include "platform/SystemColors.h"
#include "platform/Twips.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/WindowPlacement.h"
#include "template/TemplateAccessible.h"

namespace tessarine {
namespace {

using templates::LabelArray;
using templates::LabelId;

// The platform's default label colours: button face (system colour 15) and button text
// (system colour 18).
constexpr std::uint32_t SystemButtonFace = platform::SystemColorFlag | 15u;
constexpr std::uint32_t SystemButtonText = platform::SystemColorFlag | 18u;
constexpr RGBValue PureRed = 0x0000FF;
constexpr RGBValue Black = 0;

// The design: a client area of 10080 x 8385 twips, labels in the small font of 6.75 points.
constexpr int DesignClientWidth = 672;
constexpr int DesignClientHeight = 559;
constexpr float DesignFontSize = 6.75f;
constexpr int PictureSurfaceSide = 32;
// The picture box is 34 pixels square: a 32-pixel surface inside a one-pixel border.
constexpr float PictureOuterSide = 34;
constexpr float PictureBorder = 1;
// No window grows beyond this many pixels in either direction, whatever it is asked for.
constexpr int LargestWindowSide = 16384;
// "Small Fonts" is a small sans-serif bitmap font of another platform; DejaVu Sans (with
// any sans-serif as fallback) stands in for it.
constexpr auto ChartFontFamily = "DejaVu Sans";
// Font sizes seen at once are few (the prototype's and the current setting's); the text
// cache is emptied when unusual builds have collected more.
constexpr qsizetype TextCacheFontSizes = 8;

TemplateLabel designLabel(float left, float top, float width, float height, std::uint32_t backColor,
                          std::uint32_t foreColor, bool visible, bool border) {
    TemplateLabel label;
    label.left = left;
    label.top = top;
    label.width = width;
    label.height = height;
    label.backColor = backColor;
    label.foreColor = foreColor;
    label.fontSize = DesignFontSize;
    label.visible = visible;
    label.border = border;
    return label;
}

QRectF rectOf(const TemplateLabel& label) {
    return QRectF(label.left, label.top, label.width, label.height);
}

// A point hits the area that is painted: from the left up to, not including, left + width
// (QRectF::contains would also take the pixel just past the right and bottom edges).
bool covers(const QRectF& area, const QPointF& point) {
    return point.x() >= area.left() && point.x() < area.right() && point.y() >= area.top() &&
           point.y() < area.bottom();
}

bool hits(const TemplateLabel& label, const QPointF& point) {
    return label.visible && covers(rectOf(label), point);
}

// The one instance lives here; the pointer empties itself when the window is deleted.
QPointer<frmTemplate>& instanceSlot() {
    static QPointer<frmTemplate> instance;
    return instance;
}

} // namespace

frmTemplate::frmTemplate() : QWidget(nullptr) {
    setWindowTitle(tr("Design View"));
    setAttribute(Qt::WA_DeleteOnClose);
    // paintEvent covers every pixel with the back colour first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(DesignClientWidth, DesignClientHeight);

    backColor_ = Black;
    cells_.push_back(
        designLabel(160, 504, 25, 25, SystemButtonFace, SystemButtonText, false, false));
    colors_.push_back(designLabel(192, 504, 57, 17, platform::SystemWindowBackground,
                                  platform::SystemWindowText, true, true));
    vertLine_ = designLabel(536, 416, 9, 65, PureRed, SystemButtonText, true, false);
    horizLine_ = designLabel(448, 472, 81, 9, PureRed, SystemButtonText, true, false);
    pictureLeft_ = 448;
    pictureTop_ = 400;
    pictureWidth_ = PictureOuterSide;
    pictureHeight_ = PictureOuterSide;
    pictureSurface_ = QImage(PictureSurfaceSide, PictureSurfaceSide, QImage::Format_RGB32);
    pictureSurface_.fill(palette().color(QPalette::Base));

    baseFont_.setFamilies({QString::fromLatin1(ChartFontFamily)});
    baseFont_.setStyleHint(QFont::SansSerif);
    baseFont_.setWeight(QFont::Normal);

    InstallTemplateAccessibility();
    setUpKeyboard();
    // The window's size is the chart's; only where it stands comes back, and moves to keep
    // the window on the screen.
    platform::WindowPlacement::Keep(this, QStringLiteral("DesignView"),
                                    platform::WindowPlacement::Sizing::OwnSize);
}

frmTemplate* frmTemplate::Existing() {
    return instanceSlot().data();
}

frmTemplate& frmTemplate::HideInstance() {
    QPointer<frmTemplate>& instance = instanceSlot();
    if (instance.isNull()) {
        instance = new frmTemplate();
    }
    instance->hide();
    return *instance;
}

templates::TemplateWindow& frmTemplateHost::HideWindow() {
    return frmTemplate::HideInstance();
}

void frmTemplate::ShowModeless() {
    show();
    applyOuterSize();
}

void frmTemplate::SetBackColor(RGBValue colour) {
    backColor_ = colour;
    changed();
}

void frmTemplate::SetOuterSizeTwips(float width, float height) {
    outerTwips_ = QSizeF(width, height);
    const auto toPixels = [](float twips) {
        const double pixels = std::round(double{twips} / platform::TwipsPerPixel);
        // NaN fails both comparisons and ends up as 1 pixel.
        return static_cast<int>(
            std::clamp(pixels >= 1 ? pixels : 1.0, 1.0, double{LargestWindowSide}));
    };
    outerPixels_ = QSize(toPixels(width), toPixels(height));
    applyOuterSize();
}

// The outer size includes the frame, which the window system adds around the client
// area; a window that has never been shown, or a platform without frames, has none.
// A chart that does not fit the screen's available area gets a window of that area at
// most, with scroll bars; one that fits gets exactly the size asked for.
void frmTemplate::applyOuterSize() {
    if (outerPixels_.isEmpty()) {
        return;
    }
    frameUsed_ = frameGeometry().size() - geometry().size();
    chartSize_ = (outerPixels_ - frameUsed_).expandedTo(QSize(1, 1));
    const QScreen* shownOn = screen();
    const QRect available = shownOn != nullptr ? shownOn->availableGeometry() : QRect();
    const QSize room = (available.size() - frameUsed_).expandedTo(QSize(1, 1));
    scrolling_ = !available.isEmpty() &&
                 (chartSize_.width() > room.width() || chartSize_.height() > room.height());
    if (!scrolling_) {
        placeScrollBars();
        resize(chartSize_);
        if (isVisible()) {
            platform::WindowPlacement::Of(this)->KeepOnScreen();
        }
        return;
    }
    if (horizontalBar_ == nullptr) {
        horizontalBar_ = new QScrollBar(Qt::Horizontal, this);
        verticalBar_ = new QScrollBar(Qt::Vertical, this);
        for (QScrollBar* bar : {horizontalBar_, verticalBar_}) {
            connect(bar, &QScrollBar::valueChanged, this, [this] {
                chartCacheStale_ = true;
                update(chartViewport());
            });
        }
    }
    // A bar in one direction takes room from the other, which may then need a bar too.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool across = chartSize_.width() > room.width();
    bool down = chartSize_.height() > room.height();
    across = across || (down && chartSize_.width() + bar > room.width());
    down = down || (across && chartSize_.height() + bar > room.height());
    const QSize client(std::min(chartSize_.width() + (down ? bar : 0), room.width()),
                       std::min(chartSize_.height() + (across ? bar : 0), room.height()));
    if (isVisible() && !frameGeometry().intersects(available)) {
        move(available.topLeft());
    }
    resize(client);
    // The frame may stick out beyond the available area: the window then moves into it.
    const QRect frame(frameGeometry().topLeft(), client + frameUsed_);
    if (isVisible() && !available.contains(frame)) {
        move(std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1),
             std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    }
    placeScrollBars();
}

// The frame becomes known only once the window system has framed the shown window.
void frmTemplate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window is its own focus, from the moment it is active.
    if (focusWidget() == nullptr) {
        setFocus(Qt::ActiveWindowFocusReason);
    }
    if (frameGeometry().size() - geometry().size() != frameUsed_) {
        applyOuterSize();
    }
}

void frmTemplate::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (frameGeometry().size() - geometry().size() != frameUsed_) {
        applyOuterSize();
    }
}

int frmTemplate::CellCount() const {
    return static_cast<int>(cells_.size());
}

int frmTemplate::ColorsCount() const {
    return static_cast<int>(colors_.size());
}

void frmTemplate::CreateLabel(LabelArray array, int index) {
    if (array != LabelArray::Cell && array != LabelArray::Colors) {
        return;
    }
    std::vector<TemplateLabel>& elements = array == LabelArray::Cell ? cells_ : colors_;
    // An element that exists already stays as it is; elements missing below the new one
    // come into being with it, all hidden copies of element 0.
    while (index >= 1 && static_cast<int>(elements.size()) <= index) {
        TemplateLabel copy = elements.front();
        copy.visible = false;
        elements.push_back(copy);
    }
}

const TemplateLabel* frmTemplate::find(LabelId id) const {
    const auto element = [&](const std::vector<TemplateLabel>& elements) -> const TemplateLabel* {
        return id.index >= 0 && id.index < static_cast<int>(elements.size())
                   ? &elements[static_cast<std::size_t>(id.index)]
                   : nullptr;
    };
    switch (id.array) {
    case LabelArray::Cell:
        return element(cells_);
    case LabelArray::Colors:
        return element(colors_);
    case LabelArray::VertLine:
        return &vertLine_;
    case LabelArray::HorizLine:
        return &horizLine_;
    }
    return nullptr;
}

const TemplateLabel& frmTemplate::Label(LabelId id) const {
    // Reads of an element that does not exist see a label with nothing set.
    static const TemplateLabel missing;
    const TemplateLabel* found = find(id);
    return found != nullptr ? *found : missing;
}

// Writes to an element that does not exist go nowhere.
template <typename Change> void frmTemplate::changeLabel(LabelId id, Change change) {
    if (const TemplateLabel* found = find(id)) {
        change(const_cast<TemplateLabel&>(*found));
        changed();
    }
}

void frmTemplate::changed() {
    // While the builder works the window is hidden and nothing needs painting; changes to
    // a shown window are painted together at the next paint, which paints the cached
    // chart anew first.
    chartCacheStale_ = true;
    if (isVisible()) {
        update();
    }
}

void frmTemplate::SetLeft(LabelId id, float left) {
    changeLabel(id, [=](TemplateLabel& target) { target.left = left; });
}
void frmTemplate::SetTop(LabelId id, float top) {
    changeLabel(id, [=](TemplateLabel& target) { target.top = top; });
}
void frmTemplate::SetWidth(LabelId id, float width) {
    changeLabel(id, [=](TemplateLabel& target) { target.width = width; });
}
void frmTemplate::SetHeight(LabelId id, float height) {
    changeLabel(id, [=](TemplateLabel& target) { target.height = height; });
}
void frmTemplate::SetBackColor(LabelId id, RGBValue colour) {
    changeLabel(
        id, [=](TemplateLabel& target) { target.backColor = static_cast<std::uint32_t>(colour); });
}
void frmTemplate::SetForeColor(LabelId id, RGBValue colour) {
    changeLabel(
        id, [=](TemplateLabel& target) { target.foreColor = static_cast<std::uint32_t>(colour); });
}
void frmTemplate::SetFontSize(LabelId id, float points) {
    changeLabel(id, [=](TemplateLabel& target) { target.fontSize = points; });
}
void frmTemplate::SetCaption(LabelId id, std::string_view caption) {
    changeLabel(id, [=](TemplateLabel& target) {
        target.caption = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    });
}
void frmTemplate::SetVisible(LabelId id, bool visible) {
    changeLabel(id, [=](TemplateLabel& target) { target.visible = visible; });
}

float frmTemplate::Left(LabelId id) const {
    return Label(id).left;
}
float frmTemplate::Top(LabelId id) const {
    return Label(id).top;
}
float frmTemplate::Width(LabelId id) const {
    return Label(id).width;
}
float frmTemplate::Height(LabelId id) const {
    return Label(id).height;
}

void frmTemplate::SetPictureLeft(float left) {
    pictureLeft_ = left;
    changed();
}

void frmTemplate::SetPictureTop(float top) {
    pictureTop_ = top;
    changed();
}

float frmTemplate::PictureTop() const {
    return pictureTop_;
}
float frmTemplate::PictureHeight() const {
    return pictureHeight_;
}

void frmTemplate::SetPicturePixel(int x, int y, RGBValue colour) {
    if (x < 0 || y < 0 || x >= PictureSurfaceSide || y >= PictureSurfaceSide) {
        return;
    }
    pictureSurface_.setPixel(x, y, platform::ToQColor(colour).rgb());
}

void frmTemplate::RefreshPicture() {
    // The pixels live in the backing image already; on a shown window they go on screen
    // before this returns.
    if (isVisible()) {
        repaint(pictureRect().translated(-scrollOffset()).toAlignedRect() & chartViewport());
    }
}

QRectF frmTemplate::pictureRect() const {
    return QRectF(pictureLeft_, pictureTop_, pictureWidth_, pictureHeight_);
}

QColor frmTemplate::controlColor(std::uint32_t colour) const {
    if (!platform::IsSystemColor(colour)) {
        return platform::ToQColor(static_cast<RGBValue>(colour));
    }
    switch (platform::SystemColorIndex(colour)) {
    case platform::SystemColorIndex(platform::SystemWindowBackground):
        return palette().color(QPalette::Base);
    case platform::SystemColorIndex(platform::SystemWindowText):
        return palette().color(QPalette::Text);
    case platform::SystemColorIndex(SystemButtonFace):
        return palette().color(QPalette::Button);
    case platform::SystemColorIndex(SystemButtonText):
        return palette().color(QPalette::ButtonText);
    default:
        return palette().color(QPalette::Window);
    }
}

const QFont& frmTemplate::fontOfSize(float points) {
    auto found = fonts_.find(points);
    if (found == fonts_.end()) {
        QFont font(baseFont_);
        // Sizes below the smallest the builder hands out (a point) would be refused.
        font.setPointSizeF(std::max(double{points}, 1.0));
        found = fonts_.insert(points, font);
    }
    return *found;
}

const QStaticText& frmTemplate::staticText(const QString& caption, float points) {
    if (!texts_.contains(points) && texts_.size() >= TextCacheFontSizes) {
        texts_.clear();
        fonts_.clear();
    }
    QHash<QString, QStaticText>& ofSize = texts_[points];
    auto found = ofSize.find(caption);
    if (found == ofSize.end()) {
        QStaticText text(caption);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), fontOfSize(points));
        found = ofSize.insert(caption, text);
    }
    return *found;
}

void frmTemplate::paintLabel(QPainter& painter, const TemplateLabel& shown, const QRectF& dirty) {
    if (!shown.visible) {
        return;
    }
    const QRectF area = rectOf(shown);
    if (area.isEmpty() || !area.intersects(dirty)) {
        return;
    }
    painter.fillRect(area, controlColor(shown.backColor));
    if (shown.border) {
        painter.setPen(controlColor(platform::SystemWindowText));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
    if (shown.caption.isEmpty()) {
        return;
    }
    // The text is centred across the label and starts at its top, as a label's does;
    // what does not fit is cut off at the label's edges.
    const QStaticText& text = staticText(shown.caption, shown.fontSize);
    const QSizeF textSize = text.size();
    painter.setFont(fontOfSize(shown.fontSize));
    painter.setPen(controlColor(shown.foreColor));
    const QPointF origin(area.left() + (area.width() - textSize.width()) / 2, area.top());
    const bool overflows = textSize.width() > area.width() || textSize.height() > area.height();
    if (overflows) {
        painter.save();
        painter.setClipRect(area);
        painter.drawStaticText(origin, text);
        painter.restore();
    } else {
        painter.drawStaticText(origin, text);
    }
}

void frmTemplate::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect viewport = chartViewport();
    updateChartCache(painter.device()->devicePixelRatio());
    if (!viewport.contains(event->rect())) {
        // Asked to paint beyond the chart's part of the window (a grab of a larger area):
        // the back colour, as everywhere the labels leave free.
        painter.fillRect(event->rect(), platform::ToQColor(backColor_));
    }
    painter.drawImage(viewport.topLeft(), chartCache_);
    if (viewport != rect()) {
        // The corner between the two scroll bars.
        painter.fillRect(QRect(viewport.bottomRight() + QPoint(1, 1), rect().bottomRight()),
                         palette().color(QPalette::Window));
        painter.setClipRect(viewport);
    }

    // The picture and the bars above the labels, drawn anew each time: the picture's
    // pixels change without a rebuild, and a double-click recolours the bars.
    const QPoint offset = scrollOffset();
    painter.translate(-offset);
    const QRectF dirty(event->rect().translated(offset));
    const QRectF picture = pictureRect();
    if (picture.intersects(dirty)) {
        painter.fillRect(picture, palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(picture.adjusted(0, 0, -1, -1));
        painter.drawImage(QPointF(pictureLeft_ + PictureBorder, pictureTop_ + PictureBorder),
                          pictureSurface_);
    }

    paintLabel(painter, vertLine_, dirty);
    paintLabel(painter, horizLine_, dirty);
    paintCursor(painter);
}

void frmTemplate::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the left button double-clicks, as only the left button clicks a preview.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF at = event->position() + QPointF(scrollOffset());
    if (hits(vertLine_, at) || hits(horizLine_, at)) {
        // One colour for both bars: it goes to lblVertLine and is read back from there.
        vertLine_.backColor =
            static_cast<std::uint32_t>(palette::RandomColor(platform::ProgramRandom()));
        horizLine_.backColor = vertLine_.backColor;
        update();
        return;
    }
    const bool onControl =
        covers(pictureRect(), at) ||
        std::any_of(cells_.begin(), cells_.end(),
                    [&](const TemplateLabel& cell) { return hits(cell, at); }) ||
        std::any_of(colors_.begin(), colors_.end(),
                    [&](const TemplateLabel& legend) { return hits(legend, at); });
    if (onControl) {
        // Cells, legend, caption and picture take the double-click and do nothing with it.
        return;
    }
    SetBackColor(palette::RandomColor(platform::ProgramRandom()));
}

void frmTemplate::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A closed window is gone for the builder at once, even before its deferred deletion
    // has run: the next build creates a fresh one.
    if (event->isAccepted() && instanceSlot().data() == this) {
        instanceSlot().clear();
    }
}

} // namespace tessarine
