// The caption aspect of the main window: captions that stand together share one font
// size, so that under any theme the settings read as one row of text and the two
// buttons as a pair, and the check box's caption is never cut off.

#include <algorithm>
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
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

Member labelMember(QLabel* label) {
    return {label, [label](const QFont& font) {
                const int flags = static_cast<int>(label->alignment()) |
                                  (label->wordWrap() ? static_cast<int>(Qt::TextWordWrap) : 0);
                return textFits(font, label->contentsRect(), flags, label->text());
            }};
}

// The space a style leaves for a button's or check box's caption, for its current size.
QRect captionSpace(QAbstractButton* button, QStyle::SubElement element, const QFont& font) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.fontMetrics = QFontMetrics(font);
    option.text = button->text();
    return button->style()->subElementRect(element, &option, button);
}

Member buttonMember(QPushButton* button, Qt::TextFlag wrapping) {
    return {button, [button, wrapping](const QFont& font) {
                const QRect space = captionSpace(button, QStyle::SE_PushButtonContents, font);
                return textFits(font, space, Qt::AlignCenter | wrapping,
                                withoutShortcutMark(button->text()));
            }};
}

// A check box's caption stands on one line beside the box, and the style cuts off
// whatever goes beyond the space it leaves for it.
Member checkBoxMember(QCheckBox* box) {
    return {box, [box](const QFont& font) {
                const QRect space = captionSpace(box, QStyle::SE_CheckBoxContents, font);
                return textFits(font, space, Qt::AlignVCenter | Qt::TextSingleLine,
                                withoutShortcutMark(box->text()));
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
    fitGroup({labelMember(Label1), labelMember(Label2), labelMember(Label3)});
    fitGroup({buttonMember(cmdClosest, Qt::TextSingleLine),
              buttonMember(cmdClosestTwo, Qt::TextWordWrap)});
    fitGroup({checkBoxMember(chkNumbers)});
}

} // namespace tessarine
