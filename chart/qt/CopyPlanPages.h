#pragma once

#include <vector>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "chart/ChartDocument.h"

class QPaintDevice;
class QPainter;

namespace tessarine::chart {

// The copy plan on pages after the chart's: a title and the plan's summary, then each step
// with a swatch, its heading and its rows of runs flowing along the lines, over as many
// pages as it takes. It is laid out once, measured with the fonts of the device that will
// paint it, and painted page by page.
class CopyPlanPages {
public:
    CopyPlanPages(const ChartDocument& document, const QSizeF& pagePoints,
                  const QPaintDevice& device);

    [[nodiscard]] int Count() const { return static_cast<int>(pages_.size()); }
    // Paints page `index` (0 = the plan's first) with the page's top left at the origin.
    // Its footer counts the pages of the whole document: the plan's first page is page
    // `firstPage` of `documentPages`.
    void Paint(QPainter& painter, int index, int firstPage, int documentPages) const;

private:
    struct Item {
        enum class Kind { Title, Summary, Heading, Runs };
        Kind kind = Kind::Runs;
        QString text;
        // In points on the page.
        QRectF box;
        int step = -1;
    };
    using Page = std::vector<Item>;

    const ChartDocument& document_;
    QSizeF pagePoints_;
    std::vector<Page> pages_;
};

} // namespace tessarine::chart
