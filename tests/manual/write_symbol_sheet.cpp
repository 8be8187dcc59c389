// The symbol set as one picture, for the Handbook: every shape in its order, plainest first,
// with its name, drawn at print size on a white sheet.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "chart/qt/ChartSymbols.h"

namespace {

using namespace tessarine::chart;

// Lays the symbols out in a grid, row by row, and saves it to the file named on the command line.
// Each tile is a square cell with a label strip's height added below, and the shape and its
// caption are both placed from one centre point. The exit code is 2 without a file name and 1 if
// saving fails.
constexpr int Columns = 6;
constexpr int Cell = 150;
constexpr int Label = 30;

// Paired with SymbolShapes by index alone, so a change of order there must be repeated here.
const char* const Names[SymbolCount] = {"filled circle", "filled square", "ring",
                                        "open square",   "plus",          "filled triangle",
                                        "bar",           "open triangle", "ring with dot",
                                        "checker",       "double bar",    "square with cross",
                                        "half circle",   "hourglass",     "asterisk",
                                        "heart",         "star"};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    // Rounds up so that a part-filled last row gets its space: 17 symbols give 22 / 6, which is 3
    // rows.
    const int rows = (SymbolCount + Columns - 1) / Columns;
    QImage sheet(Columns * Cell, rows * (Cell + Label), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::array<QPainterPath, SymbolCount> shapes = SymbolShapes(Cell * 0.5);
    for (int index = 0; index < SymbolCount; ++index) {
        // The row uses integer division: index 7 is column 1, row 1, so its centre is at (225,
        // 262.5).
        const QPointF centre((index % Columns + 0.5) * Cell,
                             (index / Columns) * (Cell + Label) + Cell * 0.55);
        painter.fillPath(shapes[static_cast<std::size_t>(index)].translated(centre), Qt::black);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(centre.x() - Cell / 2.0, centre.y() + Cell * 0.35, Cell, Label),
                         Qt::AlignCenter,
                         QStringLiteral("%1 %2").arg(index + 1).arg(QLatin1String(Names[index])));
    }
    painter.end();
    return sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
