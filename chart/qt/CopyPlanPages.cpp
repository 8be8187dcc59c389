/*
 * Breaks a chart's copy plan into pages of placed texts, then paints one page at a time. The
 * constructor does all the measuring and page breaking in points, in one pass from top to bottom;
 * Paint only walks the stored items and converts their boxes to the units of its device. An item
 * carries the index of its step, through which Paint looks up the swatch's colour. The document is
 * held by reference, so it must outlive this object and its plan must keep its steps in between.
 */
#include "chart/qt/CopyPlanPages.h"

#include <vector>

#include <QFontMetricsF>
#include <QPainter>

#include "chart/qt/PageUnits.h"

namespace tessarine::chart {
namespace {

using namespace page;

// The copy plan's pages.
constexpr double PlanTitlePoints = 12;
constexpr double PlanTextPoints = 8;
constexpr double PlanLineHeight = 11;
constexpr double PlanSwatch = 9;
// The 9-point swatch stands at the left of this indent, which leaves 5 points between it and the
// heading.
constexpr double PlanRunsIndent = 14;
// Between the rows of one step on a line.
const QString RunsSeparator = QStringLiteral("     ");
constexpr double PlanStepGap = 5;
constexpr double FooterHeight = 14;

// Lays the plan out in points: its title and summary, then each step's heading with a
// swatch and its runs flowing along the lines; a step that does not fit goes on.
} // namespace

CopyPlanPages::CopyPlanPages(const ChartDocument& document, const QSizeF& pagePoints,
                             const QPaintDevice& device)
    : document_(document), pagePoints_(pagePoints) {
    using PlanItem = Item;
    const DeviceUnits units(device);
    const QRectF content =
        QRectF(QPointF(0, 0), pagePoints)
            .adjusted(MarginPoints, MarginPoints, -MarginPoints, -MarginPoints - FooterHeight);
    const QFontMetricsF textMetrics(ChartFont(PlanTextPoints), &const_cast<QPaintDevice&>(device));
    const auto widthOf = [&](const QFontMetricsF& metrics, const QString& text) {
        return units.Points(metrics.horizontalAdvance(text));
    };

    std::vector<Page>& pages = pages_;
    // One page exists from the start, so pages.back() is valid in both lambdas, and a plan without
    // steps still gives a page with its title and summary.
    pages.emplace_back();
    double y = content.top();
    // Takes a strip of the given height and returns its top. A page that holds nothing yet is not
    // left behind, so a strip taller than the page goes on it rather than after a blank one.
    const auto newLine = [&](double height) {
        if (y + height > content.bottom() && !pages.back().empty()) {
            pages.emplace_back();
            y = content.top();
        }
        const double top = y;
        y += height;
        return top;
    };
    // The item, with the newLine call inside its box, is made before this runs. An item whose line
    // opened a new page therefore lands on that page.
    const auto add = [&](PlanItem item) { pages.back().push_back(std::move(item)); };

    const QString title = QStringLiteral("Copy plan \u00B7 ") + FromUtf8(document.caption.Text());
    add({PlanItem::Kind::Title, title, QRectF(content.left(), newLine(20), content.width(), 20),
         -1});
    // Two lines are taken but the box is one line high, which leaves 11 points free above the
    // first step.
    add({PlanItem::Kind::Summary, FromUtf8(document.plan.Summary()),
         QRectF(content.left(), newLine(PlanLineHeight * 2), content.width(), PlanLineHeight), -1});

    const double runsLeft = content.left() + PlanRunsIndent;
    const double separatorWidth = widthOf(textMetrics, RunsSeparator);
    for (std::size_t index = 0; index < document.plan.steps.size(); ++index) {
        const CopyStep& step = document.plan.steps[index];
        const int stepIndex = static_cast<int>(index);
        const QString heading =
            QString::number(stepIndex + 1) + QStringLiteral(". ") + FromUtf8(step.Heading());
        add({PlanItem::Kind::Heading, heading,
             QRectF(runsLeft, newLine(PlanLineHeight), content.right() - runsLeft, PlanLineHeight),
             stepIndex});
        if (!step.fill) {
            // The runs of a step flow along lines, each line painted as one text.
            QString line;
            double lineWidth = 0;
            // Puts the gathered texts on the page as one item and starts an empty line. With
            // nothing gathered it takes no line, so a step without rows adds no gap.
            const auto flush = [&] {
                if (!line.isEmpty()) {
                    add({PlanItem::Kind::Runs, line,
                         QRectF(runsLeft, newLine(PlanLineHeight), lineWidth, PlanLineHeight),
                         stepIndex});
                }
                line.clear();
                lineWidth = 0;
            };
            for (const RowRuns& row : step.rows) {
                const QString text = FromUtf8(row.Text());
                const double width = widthOf(textMetrics, text);
                // With 460 points of room, a line of 400, a separator of 10 and a text of 60 make
                // 470, so the text starts the next line. An empty line skips the test: a text too
                // wide for any line gets one to itself.
                if (!line.isEmpty() &&
                    runsLeft + lineWidth + separatorWidth + width > content.right()) {
                    flush();
                }
                if (!line.isEmpty()) {
                    line += RunsSeparator;
                    lineWidth += separatorWidth;
                }
                line += text;
                lineWidth += width;
            }
            // The last line has no text after it to push it out.
            flush();
        }
        // Added to y directly, so the gap itself never opens a page; the next newLine decides
        // that.
        y += PlanStepGap;
    }
}

void CopyPlanPages::Paint(QPainter& painter, int index, int firstPage, int documentPages) const {
    using PlanItem = Item;
    const DeviceUnits units(*painter.device());
    painter.fillRect(units(QRectF(QPointF(0, 0), pagePoints_)), Qt::white);
    // An index outside the plan leaves a white page without a footer.
    if (index < 0 || index >= Count()) {
        return;
    }
    const Page& items = pages_[static_cast<std::size_t>(index)];
    const ChartDocument& document = document_;
    const QSizeF& pagePoints = pagePoints_;
    painter.setPen(Qt::black);
    for (const PlanItem& item : items) {
        switch (item.kind) {
        case PlanItem::Kind::Title:
            painter.setFont(ChartFont(PlanTitlePoints, QFont::Bold));
            break;
        case PlanItem::Kind::Summary:
        case PlanItem::Kind::Runs:
            painter.setFont(ChartFont(PlanTextPoints));
            break;
        case PlanItem::Kind::Heading: {
            painter.setFont(ChartFont(PlanTextPoints, QFont::Bold));
            const CopyStep& step = document.plan.steps[static_cast<std::size_t>(item.step)];
            const QRectF swatch(item.box.left() - PlanRunsIndent,
                                item.box.center().y() - PlanSwatch / 2, PlanSwatch, PlanSwatch);
            painter.fillRect(units(swatch), ToColor(step.color));
            painter.setPen(units.Pen(Qt::black, ThinLine));
            painter.drawRect(units(swatch));
            break;
        }
        }
        painter.drawText(units(item.box), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                         item.text);
    }
    painter.setFont(ChartFont(PlanTextPoints));
    // Starts 4 points below the content's bottom edge, in the strip that the constructor kept free
    // of items.
    const QRectF footer(MarginPoints, pagePoints.height() - MarginPoints - FooterHeight + 4,
                        pagePoints.width() - 2 * MarginPoints, FooterHeight);
    // With firstPage 3, index 1 and documentPages 4 this reads "page 4 of 4".
    painter.drawText(
        units(footer), Qt::AlignRight | Qt::AlignVCenter,
        QStringLiteral("Copy plan, page %1 of %2").arg(firstPage + index).arg(documentPages));
}

} // namespace tessarine::chart
