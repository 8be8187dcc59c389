#include "chart/qt/ChartPainter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPdfWriter>
#include <QStringList>
#include <QSvgGenerator>

#include "chart/Legibility.h"
#include "chart/qt/ChartSymbols.h"
#include "chart/qt/CopyPlanPages.h"
#include "chart/qt/FileCommit.h"
#include "chart/qt/PageMemory.h"
#include "chart/qt/PageThreads.h"
#include "chart/qt/PageUnits.h"
#include "chart/qt/PdfDates.h"
#include "chart/qt/PngFile.h"

namespace tessarine::chart {
namespace {

using namespace page;

// The caption above the grid: a title line and a line of where the chart comes from.
constexpr double TitlePoints = 15;
constexpr double SubtitlePoints = 9.5;
constexpr double CaptionHeight = 40;
// The legend below the grid: a heading and fifteen entries in three columns of five.
constexpr int LegendColumns = 3;
constexpr int LegendRows = 5;
constexpr double LegendHeadingHeight = 16;
constexpr double LegendRowHeight = 18;
constexpr double LegendPoints = 8;
constexpr double GapPoints = 10;
// A band of one cell's width on each side of the grid holds the row and column numbers.
constexpr double BandCells = 1;
// Sizes that go with the cell: the numbers in it, the numbers around the grid, symbols.
constexpr double CellNumberShare = 0.5;
constexpr double BandNumberShare = 0.42;
constexpr double SymbolShare = 0.64;
// Grid lines in points: between cells, every eighth, at the middle, and around the grid.
constexpr double BoldLine = 1.1;
constexpr double MiddleLine = 2.0;
constexpr double FrameLine = 2.0;
constexpr int BoldEvery = 8;
const QColor ThinLineColor(96, 96, 96);
const QColor BandTextColor(64, 64, 64);

// Short texts drawn centred in many cells: each is measured once, and drawn from its
// baseline, which spares the layout that a text in a rectangle goes through each time.
class CentredTexts {
public:
    explicit CentredTexts(const QFontMetricsF& metrics) : metrics_(metrics) {}

    void Draw(QPainter& painter, const QRectF& area, const QString& text) {
        auto found = widths_.find(text);
        if (found == widths_.end()) {
            found = widths_.insert(text, metrics_.horizontalAdvance(text));
        }
        const double baseline = area.center().y() + (metrics_.ascent() - metrics_.descent()) / 2;
        painter.drawText(QPointF(area.center().x() - *found / 2, baseline), text);
    }

private:
    QFontMetricsF metrics_;
    QHash<QString, double> widths_;
};

} // namespace

// --- Page size and layout --------------------------------------------------------------

QPageSize ChartPageSize(PaperChoice paper, const QLocale& locale) {
    switch (paper) {
    case PaperChoice::A4:
        return QPageSize(QPageSize::A4);
    case PaperChoice::Letter:
        return QPageSize(QPageSize::Letter);
    case PaperChoice::Local:
        break;
    }
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                             : QPageSize::A4);
}

QSizeF PagePoints(const QPageSize& size) {
    // The definition size is exact (A4 is 210 x 297 mm, Letter 8.5 x 11 inches); the sizes
    // in points that QPageSize gives are rounded to whole points.
    const QSizeF defined = size.definitionSize();
    switch (size.definitionUnits()) {
    case QPageSize::Millimeter:
        return defined * (PointsPerInch / 25.4);
    case QPageSize::Inch:
        return defined * PointsPerInch;
    default:
        return size.size(QPageSize::Point);
    }
}

QRectF ChartPageLayout::Cell(int row, int column) const {
    return QRectF(grid.left() + (column - 1) * cellSide, grid.top() + (row - 1) * cellSide,
                  cellSide, cellSide);
}

ChartPageLayout LayOutChartPage(const QSizeF& pagePoints) {
    ChartPageLayout layout;
    layout.page = QRectF(QPointF(0, 0), pagePoints);
    layout.content = layout.page.adjusted(MarginPoints, MarginPoints, -MarginPoints, -MarginPoints);
    const double legendHeight = LegendHeadingHeight + LegendRows * LegendRowHeight;
    const double bandedCells = GridSide + 2 * BandCells;
    const double byWidth = layout.content.width() / bandedCells;
    const double byHeight =
        (layout.content.height() - CaptionHeight - legendHeight - 2 * GapPoints) / bandedCells;
    layout.cellSide = std::max(0.0, std::min(byWidth, byHeight));
    const double bandedSide = bandedCells * layout.cellSide;

    layout.caption =
        QRectF(layout.content.left(), layout.content.top(), layout.content.width(), CaptionHeight);
    const double bandedLeft = layout.content.left() + (layout.content.width() - bandedSide) / 2;
    const double bandedTop = layout.caption.bottom() + GapPoints;
    const double band = BandCells * layout.cellSide;
    layout.grid = QRectF(bandedLeft + band, bandedTop + band, GridSide * layout.cellSide,
                         GridSide * layout.cellSide);
    layout.legend = QRectF(layout.content.left(), bandedTop + bandedSide + GapPoints,
                           layout.content.width(), legendHeight);
    return layout;
}

// --- The painter --------------------------------------------------------------------

ChartPainter::ChartPainter(const ChartDocument& document, CellMarks marks, const QSizeF& pagePoints)
    : document_(document), marks_(marks),
      symbols_(marks == CellMarks::Numbers
                   ? SymbolAssignment{}
                   : ChartSymbolAssignment(document, marks == CellMarks::SymbolsBlankCommonest
                                                         ? CommonestColour::Blank
                                                         : CommonestColour::Marked)),
      pagePoints_(pagePoints) {}

const CopyPlanPages& ChartPainter::planPages(const QPaintDevice& device) const {
    if (!planPages_.has_value() || planDpi_ != device.logicalDpiX()) {
        planPages_.emplace(document_, pagePoints_, device);
        planDpi_ = device.logicalDpiX();
    }
    return *planPages_;
}

int ChartPainter::PageCount(QPaintDevice& device) const {
    return 1 + planPages(device).Count();
}

void ChartPainter::PaintPage(QPainter& painter, int index) const {
    if (index <= 0) {
        PaintChart(painter);
    } else {
        const CopyPlanPages& plan = planPages(*painter.device());
        plan.Paint(painter, index - 1, firstPage_ + 1,
                   documentPages_ > 0 ? documentPages_ : 1 + plan.Count());
    }
}

void ChartPainter::PaintChart(QPainter& painter, PageGround ground) const {
    const DeviceUnits units(*painter.device());
    const ChartPageLayout layout = LayOutChartPage(pagePoints_);
    const double cell = layout.cellSide;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (ground == PageGround::PaintWhite) {
        painter.fillRect(units(layout.page), Qt::white);
    }

    // The caption: the palette, then the mapping and the picture it comes from.
    painter.setPen(Qt::black);
    painter.setFont(ChartFont(TitlePoints, QFont::Bold));
    const QRectF titleLine(layout.caption.left(), layout.caption.top(), layout.caption.width(), 20);
    painter.drawText(units(titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                     FromUtf8(document_.caption.PaletteText()));
    painter.setFont(ChartFont(SubtitlePoints));
    const QString origin =
        (document_.caption.mappingName.empty()
             ? QString()
             : FromUtf8(document_.caption.mappingName) + QStringLiteral(" \u00B7 ")) +
        QStringLiteral("picture: ") + FromUtf8(document_.caption.PictureText());
    painter.drawText(units(titleLine.translated(0, 20)), Qt::AlignLeft | Qt::AlignVCenter, origin);
    const int used =
        static_cast<int>(std::count_if(document_.legend.begin(), document_.legend.end(),
                                       [](const LegendEntry& entry) { return entry.count > 0; }));
    painter.drawText(units(titleLine), Qt::AlignRight | Qt::AlignVCenter,
                     QCoreApplication::translate("ChartPainter", "32 \u00D7 32 cells, %n colour(s)",
                                                 nullptr, used));

    // The cells, then their marks, black ones first and white ones after, so that the
    // pen changes twice rather than at every cell.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 1; row <= GridSide; ++row) {
        for (int column = 1; column <= GridSide; ++column) {
            painter.fillRect(units(layout.Cell(row, column)),
                             ToColor(document_.ColorOf(document_.NumberAt(row, column))));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const std::array<QPainterPath, SymbolCount> symbols =
        withSymbols() ? SymbolShapes(units(cell * SymbolShare))
                      : std::array<QPainterPath, SymbolCount>{};
    painter.setFont(ChartFont(cell * CellNumberShare));
    CentredTexts cellNumbers(QFontMetricsF(painter.font(), painter.device()));
    for (const Ink ink : {Ink::Black, Ink::White}) {
        const QColor inkColor = ToColor(InkColor(ink));
        painter.setPen(inkColor);
        for (int row = 1; row <= GridSide; ++row) {
            for (int column = 1; column <= GridSide; ++column) {
                const int number = document_.NumberAt(row, column);
                if (LegibleInk(document_.ColorOf(number)) != ink) {
                    continue;
                }
                const QRectF area = units(layout.Cell(row, column));
                if (withSymbols()) {
                    const int symbol = symbols_.SymbolOf(number);
                    if (symbol != BlankSymbol) {
                        painter.fillPath(
                            symbols[static_cast<std::size_t>(symbol)].translated(area.center()),
                            inkColor);
                    }
                } else {
                    cellNumbers.Draw(painter, area, QString::number(number));
                }
            }
        }
    }

    // Cells marked as copied: struck through corner to corner, in the ink that reads on
    // them, so that a printed page shows where the copying stands.
    if (document_.copied.any()) {
        for (int row = 1; row <= GridSide; ++row) {
            for (int column = 1; column <= GridSide; ++column) {
                const auto index = static_cast<std::size_t>((row - 1) * GridSide + column - 1);
                if (!document_.copied.test(index)) {
                    continue;
                }
                const QRectF area = units(layout.Cell(row, column));
                const RGBValue colour = document_.ColorOf(document_.NumberAt(row, column));
                painter.setPen(units.Pen(ToColor(InkColor(LegibleInk(colour))), ThinLine * 2));
                painter.drawLine(area.topLeft(), area.bottomRight());
            }
        }
    }

    // The lines: thin between cells, bold every eighth, strongest at the middle and around.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto line = [&](int index, bool vertical) {
        const double offset = index * cell;
        if (vertical) {
            painter.drawLine(units(QPointF(layout.grid.left() + offset, layout.grid.top())),
                             units(QPointF(layout.grid.left() + offset, layout.grid.bottom())));
        } else {
            painter.drawLine(units(QPointF(layout.grid.left(), layout.grid.top() + offset)),
                             units(QPointF(layout.grid.right(), layout.grid.top() + offset)));
        }
    };
    painter.setPen(units.Pen(ThinLineColor, ThinLine));
    for (int index = 1; index < GridSide; ++index) {
        if (index % BoldEvery != 0) {
            line(index, true);
            line(index, false);
        }
    }
    painter.setPen(units.Pen(Qt::black, BoldLine));
    for (int index = BoldEvery; index < GridSide; index += BoldEvery) {
        if (index != GridSide / 2) {
            line(index, true);
            line(index, false);
        }
    }
    painter.setPen(units.Pen(Qt::black, MiddleLine));
    line(GridSide / 2, true);
    line(GridSide / 2, false);
    painter.setPen(units.Pen(Qt::black, FrameLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(units(layout.grid));

    // Row and column numbers on all four sides.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(BandTextColor);
    painter.setFont(ChartFont(cell * BandNumberShare));
    CentredTexts bandNumbers(QFontMetricsF(painter.font(), painter.device()));
    const double band = BandCells * cell;
    for (int index = 1; index <= GridSide; ++index) {
        const QString text = QString::number(index);
        const double along = (index - 1) * cell;
        const QRectF top(layout.grid.left() + along, layout.grid.top() - band, cell, band);
        const QRectF left(layout.grid.left() - band, layout.grid.top() + along, band, cell);
        bandNumbers.Draw(painter, units(top), text);
        bandNumbers.Draw(painter, units(top.translated(0, layout.grid.height() + band)), text);
        bandNumbers.Draw(painter, units(left), text);
        bandNumbers.Draw(painter, units(left.translated(layout.grid.width() + band, 0)), text);
    }

    // The legend: number, swatch (with the cell's mark on it), hex value, count, twins.
    painter.setPen(Qt::black);
    painter.setFont(ChartFont(LegendPoints + 1, QFont::Bold));
    painter.drawText(units(QRectF(layout.legend.left(), layout.legend.top(), layout.legend.width(),
                                  LegendHeadingHeight)),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Colours"));
    const double columnWidth = layout.legend.width() / LegendColumns;
    const double swatchWidth = 24;
    const double swatchHeight = LegendRowHeight - 4;
    const std::array<QPainterPath, SymbolCount> legendSymbols =
        SymbolShapes(units(swatchHeight * SymbolShare));
    const QFont legendFont = ChartFont(LegendPoints);
    const QFont legendBold = ChartFont(LegendPoints, QFont::Bold);
    for (const LegendEntry& entry : document_.legend) {
        const int index = entry.number - 1;
        const double left = layout.legend.left() + (index / LegendRows) * columnWidth;
        const double top =
            layout.legend.top() + LegendHeadingHeight + (index % LegendRows) * LegendRowHeight;
        const QRectF number(left, top, 14, LegendRowHeight);
        const QRectF swatch(left + 18, top + 2, swatchWidth, swatchHeight);
        const QRectF hex(swatch.right() + 5, top, 44, LegendRowHeight);
        const QRectF count(hex.right(), top, 44, LegendRowHeight);
        const QRectF twins(count.right() + 5, top, left + columnWidth - count.right() - 5,
                           LegendRowHeight);
        painter.setPen(Qt::black);
        painter.setFont(legendBold);
        painter.drawText(units(number), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(entry.number));
        painter.fillRect(units(swatch), ToColor(entry.color));
        painter.setPen(units.Pen(Qt::black, ThinLine));
        painter.drawRect(units(swatch));
        const QColor ink = InkOn(entry.color);
        if (withSymbols()) {
            const int symbol = symbols_.SymbolOf(entry.number);
            if (symbol != BlankSymbol) {
                painter.fillPath(legendSymbols[static_cast<std::size_t>(symbol)].translated(
                                     units(swatch.center())),
                                 ink);
            }
        } else {
            painter.setPen(ink);
            painter.drawText(units(swatch), Qt::AlignCenter, QString::number(entry.number));
        }
        painter.setPen(Qt::black);
        painter.setFont(legendFont);
        painter.drawText(units(hex), Qt::AlignLeft | Qt::AlignVCenter,
                         FromUtf8(HexText(entry.color)));
        painter.drawText(
            units(count), Qt::AlignRight | Qt::AlignVCenter,
            QCoreApplication::translate("ChartPainter", "%n cell(s)", nullptr, entry.count));
        if (!entry.twins.empty()) {
            QStringList others;
            for (const int twin : entry.twins) {
                others << QString::number(twin);
            }
            painter.drawText(units(twins), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                             QStringLiteral("twin of ") + others.join(QStringLiteral(", ")));
        }
    }
    painter.restore();
}

bool PaintChartPages(QPagedPaintDevice& device, const ChartDocument& document, CellMarks marks,
                     const QSizeF& pagePoints, int firstPage, int lastPage) {
    const ChartPainter chartPainter(document, marks, pagePoints);
    const int pages = chartPainter.PageCount(device);
    const int first = firstPage >= 1 ? std::min(firstPage, pages) : 1;
    const int last = lastPage >= first ? std::min(lastPage, pages) : pages;
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    for (int page = first; page <= last; ++page) {
        if (page != first && !device.newPage()) {
            return false;
        }
        chartPainter.PaintPage(painter, page - 1);
    }
    return painter.end();
}

bool PrepareChartFonts() {
    const QFontMetricsF metrics(ChartFont(TitlePoints, QFont::Bold));
    return !QFontDatabase::families().isEmpty() &&
           metrics.horizontalAdvance(QStringLiteral("0123456789")) > 0;
}

namespace {

// Fills the page's image with white a band of rows on each of a few threads. The first
// write to a page of new memory costs the system more than the write itself, and the
// threads share that cost; the painter that follows draws on one thread, so that every
// pixel comes out exactly as it always has.
void fillWhite(QImage& image) {
    constexpr int RowsAtOnce = 64;
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int width = image.width();
    const int height = image.height();
    std::atomic<int> next = 0;
    RunOnThreads(PageThreads(), [&] {
        for (int top = RowsAtOnce * next++; top < height; top = RowsAtOnce * next++) {
            for (int y = top; y < std::min(height, top + RowsAtOnce); ++y) {
                auto* row = reinterpret_cast<QRgb*>(bits + bytesPerLine * y);
                std::fill(row, row + width, qRgb(255, 255, 255));
            }
        }
    });
}

} // namespace

QImage RenderChartImage(const ChartDocument& document, CellMarks marks, int dpi,
                        PaperChoice paper) {
    const QSizeF pagePoints = PagePoints(ChartPageSize(paper));
    const int clampedDpi = std::clamp(dpi, SmallestDpi, LargestDpi);
    const QSize pixels(
        static_cast<int>(std::lround(pagePoints.width() * clampedDpi / PointsPerInch)),
        static_cast<int>(std::lround(pagePoints.height() * clampedDpi / PointsPerInch)));
    QImage image = PageImage(pixels);
    if (image.isNull()) {
        return image;
    }
    constexpr double InchesPerMetre = 1 / 0.0254;
    image.setDotsPerMeterX(static_cast<int>(std::lround(clampedDpi * InchesPerMetre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(clampedDpi * InchesPerMetre)));
    fillWhite(image);
    QPainter painter(&image);
    ChartPainter(document, marks, pagePoints).PaintChart(painter, PageGround::AlreadyWhite);
    return image;
}

// --- Files -----------------------------------------------------------------------------

namespace {

QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("The chart could not be saved as \"%1\": %2.").arg(path, reason);
}

// Takes out of UTF-8 text the characters that XML 1.0 allows nowhere, not even escaped:
// the control characters other than tab, line feed and carriage return, and U+FFFE and
// U+FFFF. A picture's name may hold them, and the SVG generator copies names as they are.
// Bytes below 0x20 never occur inside a longer UTF-8 sequence, so each can go on its own.
void dropCharactersXmlForbids(QByteArray& text) {
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            continue;
        }
        if (byte == 0xEF && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            i += 2;
            continue;
        }
        text[kept++] = text[i];
    }
    text.truncate(kept);
}

bool writeSvg(QIODevice& output, const ChartDocument& document, CellMarks marks,
              const QSizeF& pagePoints) {
    // Ten units to the point keep fonts and lines exact in whole SVG units.
    constexpr int SvgResolution = 720;
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(SvgResolution);
    const QSize size(
        static_cast<int>(std::lround(pagePoints.width() * SvgResolution / PointsPerInch)),
        static_cast<int>(std::lround(pagePoints.height() * SvgResolution / PointsPerInch)));
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    // The generator writes its title as it is given; a picture's file name may hold "<" or
    // "&", which would break the file or put markup of its own into it.
    generator.setTitle(FromUtf8(document.caption.Text()).toHtmlEscaped());
    generator.setDescription(QStringLiteral("Colour chart made by Tessarine"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        return false;
    }
    ChartPainter(document, marks, pagePoints).PaintChart(painter);
    if (!painter.end()) {
        return false;
    }
    dropCharactersXmlForbids(svg);
    return output.write(svg) == svg.size();
}

bool writePdf(QIODevice& output, const ChartDocument& document, CellMarks marks,
              const QPageSize& pageSize) {
    // Made in memory first, so that its creation date can follow SOURCE_DATE_EPOCH.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(FromUtf8(document.caption.Text()));
        writer.setCreator(QStringLiteral("Tessarine"));
        writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        if (!PaintChartPages(writer, document, marks, PagePoints(pageSize))) {
            return false;
        }
    }
    StampSourceDate(pdf);
    return output.write(pdf) == pdf.size();
}

} // namespace

namespace {

// Why the options cannot make a chart, or nothing.
QString refusedOptions(const ChartFileOptions& options) {
    if (options.format == ChartFormat::Png &&
        (options.dpi < SmallestDpi || options.dpi > LargestDpi)) {
        return QStringLiteral("the resolution must be %1 to %2 dots per inch, not %3")
            .arg(SmallestDpi)
            .arg(LargestDpi)
            .arg(options.dpi);
    }
    return {};
}

} // namespace

platform::Expected<void, QString> WriteChart(QIODevice& output, const ChartDocument& document,
                                             const ChartFileOptions& options) {
    const auto fail = [](const QString& why) { return platform::Unexpected(why); };
    if (const QString refused = refusedOptions(options); !refused.isEmpty()) {
        return fail(refused);
    }
    const QPageSize pageSize = ChartPageSize(options.paper);
    bool painted = false;
    switch (options.format) {
    case ChartFormat::Png: {
        const QImage image = RenderChartImage(document, options.marks, options.dpi, options.paper);
        if (image.isNull()) {
            return fail(
                QStringLiteral("there is not enough memory for a page at %1 dpi").arg(options.dpi));
        }
        return WritePng(output, image);
    }
    case ChartFormat::Svg:
        painted = writeSvg(output, document, options.marks, PagePoints(pageSize));
        break;
    case ChartFormat::Pdf:
        painted = writePdf(output, document, options.marks, pageSize);
        break;
    }
    if (!painted) {
        return fail(QStringLiteral("the chart could not be drawn"));
    }
    return {};
}

platform::Expected<void, QString> WriteChartFile(const ChartDocument& document, const QString& path,
                                                 const ChartFileOptions& options) {
    const auto fail = [&path](const QString& reason) {
        return platform::Unexpected(failure(path, reason));
    };
    if (path.isEmpty()) {
        return fail(QStringLiteral("no file name was given"));
    }
    // Options that cannot work are refused before anything is created.
    if (const QString refused = refusedOptions(options); !refused.isEmpty()) {
        return fail(refused);
    }
    // The chart is made in memory first and written in one piece: the SVG and PDF writers
    // do not check what their device says, so a file written by them could be committed cut
    // short, and a write of the whole goes straight to the system, which says why it failed
    // ("No space left on device") where a buffered one loses the reason.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (const auto drawn = WriteChart(buffer, document, options); !drawn) {
            return fail(drawn.error());
        }
    }
    // A batch's files replace whatever has their names, a link included, and wait for the
    // disk once at the batch's end; a chart saved by itself is on the disk when it returns,
    // and replaces the file a link at its name points to, as the user means it.
    const platform::CommitOptions commit =
        options.sync == FileSync::Deferred
            ? platform::CommitOptions{platform::DiskSync::Deferred, platform::LinkAtName::Replace}
            : platform::CommitOptions{platform::DiskSync::Now, platform::LinkAtName::Follow};
    if (const auto committed = CommitFile(path, bytes, commit); !committed) {
        return fail(committed.error());
    }
    return {};
}

} // namespace tessarine::chart
