// The caption aspect of the main window: the captions of the first button and of the
// check box are never cut off. The labels and the wrapping button fit their captions as
// they are made; these two need the style's own measure of the space it leaves for a
// caption, taken here once the window's style and font are known.

#include <algorithm>
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/frmMain.h"

namespace tessarine {

namespace {

// Fitting goes down in half points and stops at the smallest readable size.
constexpr qreal SmallestGroupPointSize = 6.0;
constexpr qreal GroupFittingStep = 0.5;

QString withoutShortcutMark(QString caption) {
    return caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// One caption of a group: the control, and whether its caption fits with a given font.
struct Member {
    QWidget* control;
    std::function<bool(const QFont&)> fits;
};

QFont inheritedFont(const QWidget* control) {
    return control->parentWidget() != nullptr ? control->parentWidget()->font() : control->font();
}

// The caption with `flags` fits `space` when its wrapped text needs no more than it.
bool textFits(const QFont& font, const QRect& space, int flags, const QString& caption) {
    const QRect needed = QFontMetrics(font).boundingRect(space, flags, caption);
    return needed.width() <= space.width() && needed.height() <= space.height();
}

// The space a style leaves for a button's or check box's caption, for its current size.
QRect captionSpace(QAbstractButton* button, QStyle::SubElement element, const QFont& font) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.fontMetrics = QFontMetrics(font);
    option.text = button->text();
    return button->style()->subElementRect(element, &option, button);
}

Member buttonMember(QPushButton* button) {
    return {button, [button](const QFont& font) {
                const QRect space = captionSpace(button, QStyle::SE_PushButtonContents, font);
                return textFits(font, space, Qt::AlignCenter | Qt::TextSingleLine,
                                withoutShortcutMark(button->text()));
            }};
}

// A check box's caption stands on one line beside the box, and the style cuts off
// whatever goes beyond the space it leaves for it. What counts is the ink of the letters:
// the blank bearing before the first letter and after the last may go beyond the space
// without anything being lost.
Member checkBoxMember(QCheckBox* box) {
    return {box, [box](const QFont& font) {
                const QRect space = captionSpace(box, QStyle::SE_CheckBoxContents, font);
                const QFontMetrics metrics(font);
                return metrics.tightBoundingRect(withoutShortcutMark(box->text())).width() <=
                           space.width() &&
                       metrics.height() <= space.height();
            }};
}

// Gives every member the largest font, in half points down from the inherited size,
// with which all captions of the group fit. A group that fits at the inherited size
// keeps following the window's font.
void fitGroup(const std::vector<Member>& group) {
    const QFont inherited = inheritedFont(group.front().control);
    QFont font = inherited;
    if (font.pointSizeF() <= 0) {
        return;
    }
    const auto allFit = [&](const QFont& candidate) {
        return std::all_of(group.begin(), group.end(),
                           [&](const Member& member) { return member.fits(candidate); });
    };
    while (!allFit(font) && font.pointSizeF() - GroupFittingStep >= SmallestGroupPointSize) {
        font.setPointSizeF(font.pointSizeF() - GroupFittingStep);
    }
    for (const Member& member : group) {
        if (font == inherited) {
            member.control->setFont(QFont());
            member.control->setAttribute(Qt::WA_SetFont, false);
        } else {
            member.control->setFont(font);
        }
    }
}

} // namespace

void frmMain::fitCaptionGroups() {
    // "&Closest Color" stands on one line; the second button wraps and fits itself.
    fitGroup({buttonMember(cmdClosest)});
    fitGroup({checkBoxMember(chkNumbers)});
}

} // namespace tessarine
