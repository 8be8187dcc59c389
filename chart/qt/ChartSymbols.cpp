#include "chart/qt/ChartSymbols.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

namespace tessarine::chart {
namespace {

// The width of an open symbol's stroke, as a share of the symbol's side.
constexpr double StrokeShare = 0.14;
// Pixels around a printed symbol, so that nothing of it touches the image's edge.
constexpr int PrintedMargin = 4;
// The shapes are built this many times larger than their unit square and then scaled down:
// joining and cutting paths turns their curves into straight pieces of a fixed size, which
// at the unit scale would make a ring an octagon.
constexpr double BuildScale = 1000.0;
// A pixel counts as inked when darker than mid grey.
constexpr int InkedBelow = 128;

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    QPolygonF scaled;
    for (const QPointF& point : points) {
        scaled << point * BuildScale;
    }
    path.addPolygon(scaled);
    path.closeSubpath();
    return path;
}

QPainterPath outlined(const QPainterPath& path) {
    QPainterPathStroker stroker;
    stroker.setWidth(StrokeShare * BuildScale);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    return stroker.createStroke(path).simplified();
}

QPainterPath line(QPointF from, QPointF to) {
    QPainterPath path;
    path.moveTo(from * BuildScale);
    path.lineTo(to * BuildScale);
    return path;
}

QPainterPath disc(double radius) {
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), radius * BuildScale, radius * BuildScale);
    return path;
}

QPainterPath rectangle(double left, double top, double width, double height) {
    QPainterPath path;
    path.addRect(QRectF(left, top, width, height));
    return QTransform::fromScale(BuildScale, BuildScale).map(path);
}

// The shapes on a square of side BuildScale around the origin.
std::array<QPainterPath, SymbolCount> builtShapes() {
    const double h = 0.5;
    const QPainterPath circle = disc(h);
    // A ring is the circle less a smaller one: smoother than a stroked outline.
    const QPainterPath ring = circle.subtracted(disc(h - StrokeShare));
    const QPainterPath openSquare = outlined(rectangle(-0.38, -0.38, 0.76, 0.76));
    const QPainterPath plus =
        outlined(line({0, -h}, {0, h})).united(outlined(line({-h, 0}, {h, 0})));
    const QPainterPath diagonals = outlined(line({-0.38, -0.38}, {0.38, 0.38}))
                                       .united(outlined(line({0.38, -0.38}, {-0.38, 0.38})));
    const QPainterPath triangle = polygon({{0, -h}, {h, h * 0.8}, {-h, h * 0.8}});
    const QPainterPath openTriangle = outlined(polygon({{0, -0.36}, {0.38, 0.32}, {-0.38, 0.32}}));
    QPainterPath leftHalf;
    leftHalf.moveTo(0, -h);
    leftHalf.arcTo(QRectF(-h, -h, 1, 1), 90, 180);
    leftHalf.closeSubpath();
    leftHalf = QTransform::fromScale(BuildScale, BuildScale).map(leftHalf);
    QPainterPath asterisk;
    for (const double degrees : {90.0, 30.0, 150.0}) {
        const double angle = degrees * M_PI / 180;
        const QPointF end(h * std::cos(angle), -h * std::sin(angle));
        asterisk = asterisk.united(outlined(line(-end, end)));
    }
    QPainterPath heart;
    heart.moveTo(0, 0.45);
    heart.cubicTo(-0.75, -0.05, -0.35, -0.6, 0, -0.22);
    heart.cubicTo(0.35, -0.6, 0.75, -0.05, 0, 0.45);
    heart.closeSubpath();
    heart = QTransform::fromScale(BuildScale, BuildScale).map(heart);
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
    star = QTransform::fromScale(BuildScale, BuildScale).map(star);

    return {
        circle, // filled circle
        // A filled square well inside the circle's size, so that the two differ in more
        // than their corners.
        rectangle(-0.31, -0.31, 0.62, 0.62),                                     // filled square
        ring,                                                                    // ring
        openSquare,                                                              // open square
        plus,                                                                    // plus
        triangle,                                                                // filled triangle
        rectangle(-h, -0.14, 1, 0.28),                                           // bar
        openTriangle,                                                            // open triangle
        ring.united(disc(0.22)),                                                 // ring with a dot
        rectangle(-0.42, -0.42, 0.42, 0.42).united(rectangle(0, 0, 0.42, 0.42)), // checker
        rectangle(-h, -0.34, 1, 0.22).united(rectangle(-h, 0.12, 1, 0.22)),      // double bar
        openSquare.united(diagonals), // square with a cross
        ring.united(leftHalf),        // half-filled circle
        polygon({{-0.42, -h}, {0.42, -h}, {0, 0}})
            .united(polygon({{0, 0}, {0.42, h}, {-0.42, h}})), // hourglass
        asterisk,                                              // asterisk
        heart,                                                 // heart
        star,                                                  // star
    };
}

std::vector<bool> inkOf(const QImage& image) {
    std::vector<bool> ink;
    ink.reserve(static_cast<std::size_t>(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink.push_back(qGray(image.pixel(x, y)) < InkedBelow);
        }
    }
    return ink;
}

} // namespace

std::array<QPainterPath, SymbolCount> SymbolShapes(double side) {
    static const std::array<QPainterPath, SymbolCount> built = builtShapes();
    std::array<QPainterPath, SymbolCount> scaled;
    const QTransform scale = QTransform::fromScale(side / BuildScale, side / BuildScale);
    for (std::size_t index = 0; index < built.size(); ++index) {
        scaled[index] = scale.map(built[index]);
    }
    return scaled;
}

std::array<QPainterPath, palette::ColorsPerPalette> ChartSymbols(double side) {
    const std::array<QPainterPath, SymbolCount> shapes = SymbolShapes(side);
    std::array<QPainterPath, palette::ColorsPerPalette> plainest;
    std::copy_n(shapes.begin(), plainest.size(), plainest.begin());
    return plainest;
}

QImage PrintedSymbol(const QPainterPath& unitShape) {
    const int side = PrintedSymbolPixels + 2 * PrintedMargin;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    painter.scale(PrintedSymbolPixels, PrintedSymbolPixels);
    painter.fillPath(unitShape, Qt::black);
    painter.end();
    return image;
}

const SymbolDifferences& PrintedSymbolDifferences() {
    static const SymbolDifferences differences = [] {
        const std::array<QPainterPath, SymbolCount> shapes = SymbolShapes(1.0);
        std::array<std::vector<bool>, SymbolCount> inks;
        for (std::size_t index = 0; index < shapes.size(); ++index) {
            inks[index] = inkOf(PrintedSymbol(shapes[index]));
        }
        SymbolDifferences measured{};
        for (std::size_t a = 0; a < inks.size(); ++a) {
            for (std::size_t b = 0; b < inks.size(); ++b) {
                int either = 0;
                int one = 0;
                for (std::size_t pixel = 0; pixel < inks[a].size(); ++pixel) {
                    either += inks[a][pixel] || inks[b][pixel];
                    one += inks[a][pixel] != inks[b][pixel];
                }
                measured[a][b] = either == 0 ? 0.0 : static_cast<double>(one) / either;
            }
        }
        return measured;
    }();
    return differences;
}

SymbolAssignment ChartSymbolAssignment(const ChartDocument& document, CommonestColour commonest) {
    if (document.symbols) {
        return *document.symbols;
    }
    std::array<int, palette::ColorsPerPalette> counts{};
    std::array<palette::Lab, palette::ColorsPerPalette> colors{};
    for (int number = 1; number <= palette::ColorsPerPalette; ++number) {
        counts[static_cast<std::size_t>(number - 1)] = document.Entry(number).count;
        colors[static_cast<std::size_t>(number - 1)] = palette::ToLab(document.ColorOf(number));
    }
    return ChooseSymbols(counts, colors, PrintedSymbolDifferences(), commonest);
}

} // namespace tessarine::chart
