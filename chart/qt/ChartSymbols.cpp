#include "chart/qt/ChartSymbols.h"

#include <cmath>

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

namespace tessarine::chart {
namespace {

// The width of an open symbol's stroke, as a share of the symbol's side.
constexpr double StrokeShare = 0.14;

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath outlined(const QPainterPath& path, double side) {
    QPainterPathStroker stroker;
    stroker.setWidth(side * StrokeShare);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    return stroker.createStroke(path);
}

} // namespace

std::array<QPainterPath, palette::ColorsPerPalette> ChartSymbols(double side) {
    // Shapes on a square of side 1 around the origin, then scaled.
    const double h = 0.5;
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), h, h);
    // A ring is the circle less a smaller one: smoother than a stroked outline.
    QPainterPath hole;
    hole.addEllipse(QPointF(0, 0), h - StrokeShare, h - StrokeShare);
    const QPainterPath ring = circle.subtracted(hole);
    QPainterPath square;
    square.addRect(QRectF(-0.42, -0.42, 0.84, 0.84));
    QPainterPath openSquare;
    openSquare.addRect(QRectF(-0.38, -0.38, 0.76, 0.76));
    const QPainterPath triangleUp = polygon({{0, -h}, {h, h * 0.8}, {-h, h * 0.8}});
    const QPainterPath openTriangleUp = polygon({{0, -0.36}, {0.38, 0.32}, {-0.38, 0.32}});
    const QPainterPath diamond = polygon({{0, -h}, {h, 0}, {0, h}, {-h, 0}});
    const QPainterPath openDiamond = polygon({{0, -0.4}, {0.4, 0}, {0, 0.4}, {-0.4, 0}});
    QPainterPath plus;
    plus.moveTo(0, -h);
    plus.lineTo(0, h);
    plus.moveTo(-h, 0);
    plus.lineTo(h, 0);
    QPainterPath cross;
    cross.moveTo(-0.4, -0.4);
    cross.lineTo(0.4, 0.4);
    cross.moveTo(0.4, -0.4);
    cross.lineTo(-0.4, 0.4);
    const QPainterPath triangleDown = polygon({{0, h}, {h, -h * 0.8}, {-h, -h * 0.8}});
    const QPainterPath openTriangleDown = polygon({{0, 0.36}, {0.38, -0.32}, {-0.38, -0.32}});
    QPainterPath bar;
    bar.addRect(QRectF(-h, -0.14, 1, 0.28));
    QPainterPath dotInRing;
    dotInRing.addEllipse(QPointF(0, 0), 0.16, 0.16);
    QPainterPath star;
    for (int point = 0; point < 10; ++point) {
        const double radius = point % 2 == 0 ? h : h * 0.42;
        const double angle = -M_PI / 2 + point * M_PI / 5;
        const QPointF at(radius * std::cos(angle), radius * std::sin(angle));
        if (point == 0) {
            star.moveTo(at);
        } else {
            star.lineTo(at);
        }
    }
    star.closeSubpath();

    const std::array<QPainterPath, palette::ColorsPerPalette> unit = {
        circle,                        // 1 filled circle
        ring,                          // 2 ring
        square,                        // 3 filled square
        outlined(openSquare, 1),       // 4 open square
        triangleUp,                    // 5 filled triangle
        outlined(openTriangleUp, 1),   // 6 open triangle
        diamond,                       // 7 filled diamond
        outlined(openDiamond, 1),      // 8 open diamond
        outlined(plus, 1),             // 9 plus
        outlined(cross, 1),            // 10 cross
        triangleDown,                  // 11 filled triangle pointing down
        outlined(openTriangleDown, 1), // 12 open triangle pointing down
        bar,                           // 13 bar
        ring.united(dotInRing),        // 14 ring with a dot
        star,                          // 15 star
    };
    std::array<QPainterPath, palette::ColorsPerPalette> scaled;
    const QTransform scale = QTransform::fromScale(side, side);
    for (std::size_t index = 0; index < unit.size(); ++index) {
        QPainterPath path = scale.map(unit[index]);
        scaled[index] = path;
    }
    return scaled;
}

} // namespace tessarine::chart
