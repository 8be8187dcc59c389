#pragma once

#include <string>
#include <vector>

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "chart/ChartDocument.h"
#include "chart/Mosaic.h"
#include "chart/qt/ChartPainter.h"
#include "platform/Expected.h"

class QIODevice;
class QPainter;

namespace tessarine::chart {

// A mosaic as it leaves the screen: every tile's chart in its palette, in reading order,
// and a title for the overview ("Mosaic 3 x 2 · Closest Color · photo.jpg").
struct MosaicDesign {
    MosaicSize size;
    std::vector<ChartDocument> tiles;
    std::string title;

    // Column and row from 1.
    [[nodiscard]] const ChartDocument& Tile(int column, int row) const {
        return tiles[static_cast<std::size_t>((row - 1) * size.columns + (column - 1))];
    }
};

// The design of a mosaic: each tile charted in the palette its rule chose.
MosaicDesign MakeMosaicDesign(const palette::PaletteTable& palettes, const Mosaic& mosaic,
                              const std::string& mappingName, const std::string& pictureName);

// The whole design as the tiles will look, cellPixels x cellPixels per cell
// (QImage::Format_RGB32).
QImage RenderMosaicDesign(const MosaicDesign& design, int cellPixels = 1);

// The same picture straight from the mosaic, each tile in the palette its rule chose, without
// making the tiles' documents.
QImage RenderMosaic(const palette::PaletteTable& palettes, const Mosaic& mosaic,
                    int cellPixels = 1);

// The label a tile carries on the overview and in the Mosaic window: its number in reading
// order from 1, and its palette ("P7").
QString TileNumberText(int column, int row, MosaicSize size);
QString TilePaletteText(int palette);

// Where the overview page puts the design, in points from the page's top left: as large
// as the margins allow under the title, tiles of whole points.
QRectF OverviewDesignRect(const QSizeF& pagePoints, MosaicSize size);

// The overview page: the title, the whole design with lines between the tiles, each tile
// labelled with its number and palette, and a line saying where the tiles' pages follow.
// Paints in the units of the painter's device, like the chart pages.
void PaintMosaicOverview(QPainter& painter, const MosaicDesign& design, const QSizeF& pagePoints);

// One PDF of the overview, then every tile's chart page and copy plan in the order of
// their numbers; written whole or not at all. A failure's error is a sentence naming the file
// and the reason.
platform::Expected<void, QString> WriteMosaicPdf(const MosaicDesign& design, const QString& path,
                                                 CellMarks marks, PaperChoice paper);
// The same into any device; a failure's error says why.
platform::Expected<void, QString> WriteMosaicPdf(QIODevice& output, const MosaicDesign& design,
                                                 CellMarks marks, PaperChoice paper);

// The name of a tile's file in a folder of PNG or SVG files: "<stem>-c2-r1.png".
QString TileFileName(const QString& stem, int column, int row, ChartFormat format);

} // namespace tessarine::chart
