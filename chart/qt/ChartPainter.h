#pragma once

#include <optional>

#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "chart/ChartDocument.h"
#include "chart/SymbolChoice.h"
#include "chart/qt/CopyPlanPages.h"
#include "platform/Expected.h"

class QIODevice;
class QPainter;
class QPagedPaintDevice;

namespace tessarine::chart {

enum class ChartFormat { Png, Svg, Pdf };
// What stands in each cell: its colour number, or a symbol, which still reads on a page
// printed in black and white. Symbols are chosen for each chart (or fixed by the document);
// SymbolsBlankCommonest leaves the cells of the commonest colour empty.
enum class CellMarks { Numbers, Symbols, SymbolsBlankCommonest };
// The paper: the local default (Letter where that is the usual paper, A4 elsewhere), or
// one of the two by name.
enum class PaperChoice { Local, A4, Letter };

// The resolutions a PNG may have; 300 dpi unless asked otherwise.
inline constexpr int DefaultDpi = 300;
inline constexpr int SmallestDpi = 36;
inline constexpr int LargestDpi = 600;

// Whether the chart's page is painted white before the chart, or is white already.
enum class PageGround { PaintWhite, AlreadyWhite };

// When a chart file is on the disk: before WriteChartFile returns (a file saved on its own),
// or whenever the system gets to it, for a batch of files that syncs once at its end.
enum class FileSync { EachFile, Deferred };

struct ChartFileOptions {
    ChartFormat format = ChartFormat::Pdf;
    CellMarks marks = CellMarks::Numbers;
    int dpi = DefaultDpi;
    PaperChoice paper = PaperChoice::Local;
    FileSync sync = FileSync::EachFile;
};

// Writes the whole file or nothing (a new file that takes the name when complete): a PNG or an SVG
// of the chart's page, or a PDF of the chart's page followed by the copy plan. A failure's
// error is a sentence naming the file and the reason.
platform::Expected<void, QString> WriteChartFile(const ChartDocument& document, const QString& path,
                                                 const ChartFileOptions& options);

// The same into any device (a buffer, standard output); a failure's error says why, without
// the device's name. The device is left as the failure left it.
platform::Expected<void, QString> WriteChart(QIODevice& output, const ChartDocument& document,
                                             const ChartFileOptions& options);

// The paper for a choice; Local asks the locale whether it measures in US units.
QPageSize ChartPageSize(PaperChoice paper, const QLocale& locale = QLocale());

// The exact size of a page in points.
QSizeF PagePoints(const QPageSize& size);

// Where the parts of the chart's page lie, in points from the page's top left corner.
struct ChartPageLayout {
    QRectF page;
    // The page less its margins.
    QRectF content;
    QRectF caption;
    // The 32 x 32 cells, without the bands of row and column numbers around them.
    QRectF grid;
    double cellSide = 0;
    QRectF legend;

    // The cell of row and column 1..32.
    [[nodiscard]] QRectF Cell(int row, int column) const;
};

// The grid as large as the margins allow, with room above it for the caption and below
// it for the legend; a band of one cell's width around it takes the row and column numbers.
ChartPageLayout LayOutChartPage(const QSizeF& pagePoints);

// The one painter of charts: every file, the printer and the print preview are painted by
// it, so that each shows the same. It paints in the units of the painter's device, from the
// device's resolution; page 0 is the chart, the pages after it the copy plan.
class ChartPainter {
public:
    ChartPainter(const ChartDocument& document, CellMarks marks, const QSizeF& pagePoints);

    // The chart's page and the pages of the copy plan, measured with the fonts on `device`.
    [[nodiscard]] int PageCount(QPaintDevice& device) const;
    // Paints page `index` (0 = the chart) with the page's top left at the device's origin.
    void PaintPage(QPainter& painter, int index) const;
    // Where the chart's pages stand in a document of more (a mosaic's): its chart is page
    // `firstPage` of `documentPages`, which the copy plan's footers count. Alone, the
    // chart is page 1 of its own pages.
    void SetDocumentPages(int firstPage, int documentPages) {
        firstPage_ = firstPage;
        documentPages_ = documentPages;
    }
    // The chart's page alone, on a white ground of its own, or straight onto a device that
    // is white already (an image filled with white, where the page's own white would
    // change no pixel and only cost a pass over every one of them).
    void PaintChart(QPainter& painter, PageGround ground = PageGround::PaintWhite) const;

private:
    // The copy plan's pages, laid out for the device last asked about.
    const CopyPlanPages& planPages(const QPaintDevice& device) const;

    [[nodiscard]] bool withSymbols() const { return marks_ != CellMarks::Numbers; }

    const ChartDocument& document_;
    CellMarks marks_;
    SymbolAssignment symbols_;
    QSizeF pagePoints_;
    mutable std::optional<CopyPlanPages> planPages_;
    mutable int planDpi_ = 0;
    int firstPage_ = 1;
    // 0: the chart's own pages are the whole document.
    int documentPages_ = 0;
};

// Every page, one after the other, on a device that prints or writes pages (a PDF writer
// or a printer) and is set to the page size already. Pages first..last (from 1) only, when
// given; returns false when the device cannot be painted on.
bool PaintChartPages(QPagedPaintDevice& device, const ChartDocument& document, CellMarks marks,
                     const QSizeF& pagePoints, int firstPage = 0, int lastPage = 0);

// Sets up the fonts that charts are written in, as the first text drawn would: the font
// configuration read, the list of fonts made, the chart font's file opened. That takes a
// few megabytes at once, which a program had better take while it has them, before its
// pictures; returns false when there is no font to write in.
bool PrepareChartFonts();

// The chart's page as an image of `dpi` dots per inch, white under the page.
QImage RenderChartImage(const ChartDocument& document, CellMarks marks, int dpi,
                        PaperChoice paper = PaperChoice::Local);

} // namespace tessarine::chart
