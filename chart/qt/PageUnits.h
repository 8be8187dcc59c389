#pragma once

// What the chart's pages share inside the painter: points and device units, the chart's
// font and colour conversions.

#include <cstdint>
#include <string>

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "chart/Legibility.h"
#include "platform/ColorValue.h"

namespace tessarine::chart::page {

inline constexpr double PointsPerInch = 72;
// Every page keeps half an inch clear on each side, within what printers can reach.
inline constexpr double MarginPoints = 36;
// Lines around swatches and between cells.
inline constexpr double ThinLine = 0.35;
inline constexpr auto ChartFontFamily = "DejaVu Sans";
// The smallest spacing a font holds (a 64th of a pixel) is far below what shows.
inline constexpr double NoLigatureSpacing = 1.0 / 64;

inline QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor ToColor(RGBValue value) {
    const auto packed = static_cast<std::uint32_t>(value);
    return QColor(static_cast<int>(packed & 0xFFu), static_cast<int>((packed >> 8) & 0xFFu),
                  static_cast<int>((packed >> 16) & 0xFFu));
}

inline QColor InkOn(RGBValue background) {
    return ToColor(InkColor(LegibleInk(background)));
}

// Points to the units of one device: the painter works in device units, so that fonts
// are set in points against the device's own resolution and need no scaling.
class DeviceUnits {
public:
    explicit DeviceUnits(const QPaintDevice& device)
        : scale_(device.logicalDpiX() / PointsPerInch) {}

    [[nodiscard]] double operator()(double points) const { return points * scale_; }
    [[nodiscard]] QPointF operator()(const QPointF& points) const { return points * scale_; }
    [[nodiscard]] QRectF operator()(const QRectF& points) const {
        return QRectF(points.topLeft() * scale_, points.size() * scale_);
    }
    [[nodiscard]] double Points(double units) const { return units / scale_; }

    [[nodiscard]] QPen Pen(const QColor& color, double widthPoints) const {
        QPen pen(color, (*this)(widthPoints));
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }

private:
    double scale_;
};

inline QFont ChartFont(double points, QFont::Weight weight = QFont::Normal) {
    QFont font(QString::fromLatin1(ChartFontFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setWeight(weight);
    // Unhinted outlines measure the same at every resolution, so the page lays out alike on
    // screen, paper and in files.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Any letter spacing at all turns ligatures off, so that "fill" stays four letters in a
    // PDF and a search for it finds it.
    font.setLetterSpacing(QFont::AbsoluteSpacing, NoLigatureSpacing);
    return font;
}

} // namespace tessarine::chart::page
