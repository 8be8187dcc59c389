/*
 * Turns a mosaic of charts into images and into one PDF. MakeMosaicDesign builds a chart document
 * for each tile and then gives the tiles of a palette their common symbols; the design it returns
 * feeds RenderMosaicDesign, the overview page and the PDF. RenderMosaic needs no design and reads
 * its colours straight from the tiles' mappings. The PDF is put together in memory by the
 * WriteMosaicPdf that takes a device, and the one that takes a path calls it and commits the
 * finished bytes. Columns and rows of tiles count from 1 throughout.
 */
#include "chart/qt/MosaicPages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include "chart/qt/ChartSymbols.h"
#include "chart/qt/FileCommit.h"
#include "chart/qt/PageUnits.h"
#include "chart/qt/PdfDates.h"
#include "palette/PaletteWorkers.h"

namespace tessarine::chart {
namespace {

using namespace page;

constexpr double TitlePoints = 15;
constexpr double NotePoints = 9.5;
constexpr double TitleHeight = 28;
constexpr double NoteHeight = 24;
// The labels on the tiles: the number large, the palette under it, on a white plate that
// reads on any colour.
constexpr double LabelShareOfTile = 0.34;
// Both this and the padding are shares of the number's size: a number of 20 points gets a palette
// of 11 points and a padding of 3.6.
constexpr double PaletteShareOfNumber = 0.55;
constexpr double PlatePadding = 0.18;
constexpr double TileLine = 1.6;
constexpr double FrameLine = 2.0;
const QColor PlateColor(255, 255, 255, 225);

// Both texts go in with one call of arg, so a "%2" inside the path is not taken for the place of
// the reason.
QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("The mosaic could not be saved as \"%1\": %2.").arg(path, reason);
}

// A chart page and its copy plan after the pages already painted.
bool paintTilePages(QPagedPaintDevice& device, QPainter& painter,
                    const ChartPainter& chartPainter) {
    const int pages = chartPainter.PageCount(device);
    for (int page = 0; page < pages; ++page) {
        // The page is opened before it is painted, not after, because the writer's first page
        // already holds the overview. This way no empty page is left at the end either.
        if (!device.newPage()) {
            return false;
        }
        chartPainter.PaintPage(painter, page);
    }
    return true;
}

} // namespace

MosaicDesign MakeMosaicDesign(const palette::PaletteTable& palettes, const Mosaic& mosaic,
                              const std::string& mappingName, const std::string& pictureName) {
    MosaicDesign design;
    design.size = mosaic.size;
    design.title = "Mosaic " + MosaicSizeText(mosaic.size);
    // A name that is empty takes its separating dot with it.
    if (!mappingName.empty()) {
        design.title += " \xC2\xB7 " + mappingName;
    }
    if (!pictureName.empty()) {
        design.title += " \xC2\xB7 " + pictureName;
    }
    // Every tile's document, with its legend and copy plan, is made on its own, at once on
    // the available cores.
    design.tiles.resize(mosaic.tiles.size());
    // Tasks count from 1, hence the subtraction. The vector has its full size beforehand and each
    // task writes only its own element, so the tasks need no lock. The loop after this reads every
    // tile and so needs all the tasks finished.
    palette::ForEachTask(static_cast<int>(mosaic.tiles.size()), [&](int task) {
        const auto index = static_cast<std::size_t>(task - 1);
        design.tiles[index] =
            MakeTileChart(palettes, mosaic.tiles[index], mappingName, pictureName);
    });
    // A colour keeps its symbol in every tile charted in its palette: the symbols are chosen
    // once per palette, from the cells of all those tiles together.
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        // The cells of a colour are added up over the tiles: 40 in one and 25 in another count as
        // 65. A palette that no tile uses is skipped, so no symbols are chosen for it.
        std::array<int, palette::ColorsPerPalette> counts{};
        std::array<palette::Lab, palette::ColorsPerPalette> colors{};
        bool used = false;
        for (const ChartDocument& tile : design.tiles) {
            if (tile.caption.palette != p) {
                continue;
            }
            used = true;
            for (int number = 1; number <= palette::ColorsPerPalette; ++number) {
                counts[static_cast<std::size_t>(number - 1)] += tile.Entry(number).count;
                colors[static_cast<std::size_t>(number - 1)] = palette::ToLab(tile.ColorOf(number));
            }
        }
        if (!used) {
            continue;
        }
        const SymbolAssignment shared =
            ChooseSymbols(counts, colors, PrintedSymbolDifferences(), CommonestColour::Marked);
        for (ChartDocument& tile : design.tiles) {
            if (tile.caption.palette == p) {
                tile.symbols = shared;
            }
        }
    }
    return design;
}

QImage RenderMosaicDesign(const MosaicDesign& design, int cellPixels) {
    // A cell is at least one pixel, so 0 or a negative size gives the smallest image. With tiles
    // of 32 cells, 3 columns at 4 pixels a cell make an image 384 pixels wide.
    const int cell = std::max(1, cellPixels);
    QImage image(design.size.columns * TileSide * cell, design.size.rows * TileSide * cell,
                 QImage::Format_RGB32);
    // A null image has no memory behind it, so it is handed back before any line of it is written;
    // callers can test for it.
    if (image.isNull()) {
        return image;
    }
    for (int row = 1; row <= design.size.rows; ++row) {
        for (int column = 1; column <= design.size.columns; ++column) {
            const ChartDocument& tile = design.Tile(column, row);
            for (int y = 0; y < TileSide; ++y) {
                for (int x = 0; x < TileSide; ++x) {
                    const QRgb colour = ToColor(tile.ColorOf(tile.NumberAt(y + 1, x + 1))).rgb();
                    // In column 2 the cell x = 3 at 4 pixels a cell starts at (32 + 3) * 4 = 140
                    // and fills the pixels 140 to 143.
                    const int left = ((column - 1) * TileSide + x) * cell;
                    const int top = ((row - 1) * TileSide + y) * cell;
                    for (int dy = 0; dy < cell; ++dy) {
                        // Format_RGB32 keeps each pixel in one 32-bit QRgb, which is what allows
                        // the cast. With another image format this loop would write the wrong
                        // bytes.
                        auto* line = reinterpret_cast<QRgb*>(image.scanLine(top + dy));
                        std::fill(line + left, line + left + cell, colour);
                    }
                }
            }
        }
    }
    return image;
}

// Gives an image laid out as in RenderMosaicDesign, but without making chart documents first. Each
// tile is placed by its own column and row, so the order of the list does not matter. The tiles
// have to cover the whole size, since a new QImage is not cleared and a gap would show whatever
// was in memory.
QImage RenderMosaic(const palette::PaletteTable& palettes, const Mosaic& mosaic, int cellPixels) {
    const int cell = std::max(1, cellPixels);
    QImage image(mosaic.size.columns * TileSide * cell, mosaic.size.rows * TileSide * cell,
                 QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    for (const MosaicTile& tile : mosaic.tiles) {
        for (int y = 0; y < TileSide; ++y) {
            for (int x = 0; x < TileSide; ++x) {
                // The column comes first here and the row second, the other way round from
                // NumberAt. Both count from 1.
                const int number = tile.mapping.ColorChoice(tile.palette, x + 1, y + 1);
                const QRgb colour = ToColor(palettes(tile.palette, number)).rgb();
                const int left = ((tile.column - 1) * TileSide + x) * cell;
                const int top = ((tile.row - 1) * TileSide + y) * cell;
                for (int dy = 0; dy < cell; ++dy) {
                    auto* line = reinterpret_cast<QRgb*>(image.scanLine(top + dy));
                    std::fill(line + left, line + left + cell, colour);
                }
            }
        }
    }
    return image;
}

// Counts along the rows: with 3 columns, column 2 of row 2 is tile 3 + 2 = 5.
QString TileNumberText(int column, int row, MosaicSize size) {
    return QString::number((row - 1) * size.columns + column);
}

QString TilePaletteText(int palette) {
    return QStringLiteral("P%1").arg(palette);
}

QRectF OverviewDesignRect(const QSizeF& pagePoints, MosaicSize size) {
    const QRectF content(MarginPoints, MarginPoints + TitleHeight,
                         pagePoints.width() - 2 * MarginPoints,
                         pagePoints.height() - 2 * MarginPoints - TitleHeight - NoteHeight);
    // The tighter direction sets the side, and rounding down keeps it a whole number of points.
    // For 3 columns by 4 rows in 500 x 700 points, 166.7 and 175 give 166, so the design is 498 x
    // 664 and moves 1 point right to be centred. It is not centred in height, but stays right
    // under the title.
    const double tileSide =
        std::floor(std::min(content.width() / size.columns, content.height() / size.rows));
    const QSizeF designSize(tileSide * size.columns, tileSide * size.rows);
    return QRectF(content.left() + (content.width() - designSize.width()) / 2, content.top(),
                  designSize.width(), designSize.height());
}

void PaintMosaicOverview(QPainter& painter, const MosaicDesign& design, const QSizeF& pagePoints) {
    const DeviceUnits units(*painter.device());
    // Fonts, pens, brushes and render hints all change below; restore at the end gives the painter
    // back as it came, ready for the tiles' pages.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    painter.setPen(Qt::black);
    painter.setFont(ChartFont(TitlePoints, QFont::Bold));
    painter.drawText(units(QRectF(MarginPoints, MarginPoints, pagePoints.width() - 2 * MarginPoints,
                                  TitleHeight)),
                     Qt::AlignLeft | Qt::AlignTop, FromUtf8(design.title));

    const QRectF area = OverviewDesignRect(pagePoints, design.size);
    // The design drawn cell by cell as rectangles, so that it stays sharp at any zoom.
    const double tileSide = area.width() / design.size.columns;
    const double cellSide = tileSide / TileSide;
    painter.setPen(Qt::NoPen);
    // Smoothed edges would blend each cell with what lies under it and show as faint seams.
    // Smoothing comes back for the lines and the round corners of the plates.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 1; row <= design.size.rows; ++row) {
        for (int column = 1; column <= design.size.columns; ++column) {
            const ChartDocument& tile = design.Tile(column, row);
            const QPointF origin(area.left() + (column - 1) * tileSide,
                                 area.top() + (row - 1) * tileSide);
            for (int y = 1; y <= TileSide; ++y) {
                for (int x = 1; x <= TileSide; ++x) {
                    painter.setBrush(ToColor(tile.ColorOf(tile.NumberAt(y, x))));
                    // A hair wider than the cell, so that no seam of the page shows between.
                    painter.drawRect(units(QRectF(origin.x() + (x - 1) * cellSide,
                                                  origin.y() + (y - 1) * cellSide, cellSide * 1.02,
                                                  cellSide * 1.02)));
                }
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Lines between the tiles and the frame around the design.
    painter.setBrush(Qt::NoBrush);
    // The lines and the frame have to come after the cells: the last cells of a tile reach past
    // its edge by 2 percent of a cell, 0.1 point for cells of 5 points, and these strokes cover
    // that.
    painter.setPen(units.Pen(Qt::black, TileLine));
    // Only the edges between tiles are drawn, so a single column gets no line here; the outer
    // edges belong to the frame.
    for (int column = 1; column < design.size.columns; ++column) {
        const double x = area.left() + column * tileSide;
        painter.drawLine(units(QPointF(x, area.top())), units(QPointF(x, area.bottom())));
    }
    for (int row = 1; row < design.size.rows; ++row) {
        const double y = area.top() + row * tileSide;
        painter.drawLine(units(QPointF(area.left(), y)), units(QPointF(area.right(), y)));
    }
    painter.setPen(units.Pen(Qt::black, FrameLine));
    painter.drawRect(units(area));

    // Every tile's number and palette on a plate at its centre.
    const double numberPoints = std::clamp(tileSide * LabelShareOfTile, 6.0, 36.0);
    // The number's size is held between 6 and 36 points: a tile of 80 points gives 27.2, while one
    // of 160 would give 54.4 and gets 36. All tiles have the same side, so the fonts and their
    // metrics are made once for the page.
    const QFont numberFont = ChartFont(numberPoints, QFont::Bold);
    const QFont paletteFont = ChartFont(numberPoints * PaletteShareOfNumber);
    const QFontMetricsF numberMetrics(numberFont, painter.device());
    const QFontMetricsF paletteMetrics(paletteFont, painter.device());
    for (int row = 1; row <= design.size.rows; ++row) {
        for (int column = 1; column <= design.size.columns; ++column) {
            const QString number = TileNumberText(column, row, design.size);
            const QString paletteText = TilePaletteText(design.Tile(column, row).caption.palette);
            const QPointF centre(area.left() + (column - 0.5) * tileSide,
                                 area.top() + (row - 0.5) * tileSide);
            const double numberHeight = numberPoints * 1.2;
            const double paletteHeight = numberPoints * PaletteShareOfNumber * 1.2;
            // The wider of the two texts sets the plate's width. The metrics answer in the
            // device's units, so they are turned into points before the padding is added.
            const double textWidth =
                std::max(units.Points(numberMetrics.horizontalAdvance(number)),
                         units.Points(paletteMetrics.horizontalAdvance(paletteText)));
            const double plateWidth = textWidth + 2 * numberPoints * PlatePadding;
            const double plateHeight =
                numberHeight + paletteHeight + 2 * numberPoints * PlatePadding;
            const QRectF plate(centre.x() - plateWidth / 2, centre.y() - plateHeight / 2,
                               plateWidth, plateHeight);
            painter.setPen(units.Pen(Qt::black, ThinLine));
            painter.setBrush(PlateColor);
            painter.drawRoundedRect(units(plate), units(numberPoints * 0.15),
                                    units(numberPoints * 0.15));
            painter.setPen(Qt::black);
            painter.setFont(numberFont);
            painter.drawText(units(QRectF(plate.left(), plate.top() + numberPoints * PlatePadding,
                                          plate.width(), numberHeight)),
                             Qt::AlignCenter | Qt::TextDontClip, number);
            painter.setFont(paletteFont);
            painter.drawText(
                units(QRectF(plate.left(), plate.top() + numberPoints * PlatePadding + numberHeight,
                             plate.width(), paletteHeight)),
                Qt::AlignCenter | Qt::TextDontClip, paletteText);
        }
    }

    painter.setFont(ChartFont(NotePoints));
    painter.setPen(Qt::black);
    const QString note =
        QStringLiteral("%1 tiles of 32 x 32, numbered in reading order; each tile's chart and "
                       "copy plan follow in the order of their numbers.")
            .arg(design.tiles.size());
    // Hangs from the design's bottom edge, not from the page's. OverviewDesignRect keeps
    // NoteHeight free there even when the design takes all the height it can.
    painter.drawText(units(QRectF(MarginPoints, area.bottom() + 6,
                                  pagePoints.width() - 2 * MarginPoints, NoteHeight)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note);
    painter.restore();
}

platform::Expected<void, QString> WriteMosaicPdf(QIODevice& output, const MosaicDesign& design,
                                                 CellMarks marks, PaperChoice paper) {
    // The reasons here are only parts of a sentence; the form that takes a path puts them into the
    // full message.
    const auto fail = [](const QString& why) { return platform::Unexpected(why); };
    if (design.tiles.empty()) {
        return fail(QStringLiteral("the mosaic has no tiles"));
    }
    const QPageSize pageSize = ChartPageSize(paper);
    const QSizeF pagePoints = PagePoints(pageSize);
    // Made in memory first, so that its creation date can follow SOURCE_DATE_EPOCH.
    QByteArray pdf;
    {
        // The inner scope makes sure that the painter, the writer and the buffer are done with the
        // bytes before StampSourceDate changes them.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(FromUtf8(design.title));
        writer.setCreator(QStringLiteral("Tessarine"));
        // The writer adds no margins, so the origin is the corner of the paper, as the page
        // painters expect; they keep MarginPoints free themselves.
        writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // Declared after the writer, so on an early return it is destroyed before the device it
        // paints on.
        QPainter painter;
        if (!painter.begin(&writer)) {
            return fail(QStringLiteral("the mosaic could not be drawn"));
        }
        // Every tile's pages are counted first, so that the footers count the whole
        // document: the overview, then each tile's chart and copy plan.
        std::vector<std::unique_ptr<ChartPainter>> tilePainters;
        int documentPages = 1;
        for (const ChartDocument& tile : design.tiles) {
            tilePainters.push_back(std::make_unique<ChartPainter>(tile, marks, pagePoints));
            // Counted with the same writer that the pages are painted on, so the count in the
            // footers matches what is painted.
            documentPages += tilePainters.back()->PageCount(writer);
        }
        // Needs the total, hence a second loop. With tiles of 2 and 3 pages the document has 1 + 2
        // + 3 = 6; the first tile starts on page 2 and the second on page 4.
        int nextPage = 2;
        for (const std::unique_ptr<ChartPainter>& tilePainter : tilePainters) {
            tilePainter->SetDocumentPages(nextPage, documentPages);
            nextPage += tilePainter->PageCount(writer);
        }
        PaintMosaicOverview(painter, design, pagePoints);
        for (const std::unique_ptr<ChartPainter>& tilePainter : tilePainters) {
            if (!paintTilePages(writer, painter, *tilePainter)) {
                painter.end();
                return fail(QStringLiteral("the mosaic could not be drawn"));
            }
        }
        if (!painter.end()) {
            return fail(QStringLiteral("the mosaic could not be drawn"));
        }
    }
    StampSourceDate(pdf);
    // Fewer bytes written than asked for is a failure too, not only the -1 of an error.
    if (output.write(pdf) != pdf.size()) {
        return fail(QStringLiteral("the mosaic could not be written"));
    }
    return {};
}

platform::Expected<void, QString> WriteMosaicPdf(const MosaicDesign& design, const QString& path,
                                                 CellMarks marks, PaperChoice paper) {
    // Wraps every reason in the message for the user: for a.pdf without tiles it reads: The mosaic
    // could not be saved as "a.pdf": the mosaic has no tiles.
    const auto fail = [&path](const QString& reason) {
        return platform::Unexpected(failure(path, reason));
    };
    if (path.isEmpty()) {
        return fail(QStringLiteral("no file name was given"));
    }
    // Drawn in memory first: the PDF writer does not check what its device says, so only a
    // write of the whole file can tell a full disk, and say so.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The file at path is not touched until the whole PDF is there, so a failed drawing leaves
        // an earlier file as it was.
        if (const auto drawn = WriteMosaicPdf(buffer, design, marks, paper); !drawn) {
            return fail(drawn.error());
        }
    }
    if (const auto committed = CommitFile(path, bytes); !committed) {
        return fail(committed.error());
    }
    return {};
}

QString TileFileName(const QString& stem, int column, int row, ChartFormat format) {
    // Any format other than Svg and Pdf ends up as png. The stem "cat" with column 2, row 3 and
    // Svg gives "cat-c2-r3.svg".
    QString suffix = QStringLiteral("png");
    if (format == ChartFormat::Svg) {
        suffix = QStringLiteral("svg");
    } else if (format == ChartFormat::Pdf) {
        suffix = QStringLiteral("pdf");
    }
    return QStringLiteral("%1-c%2-r%3.%4").arg(stem).arg(column).arg(row).arg(suffix);
}

} // namespace tessarine::chart
