#pragma once

#include <cstdint>

#include <QColor>

#include "platform/ColorValue.h"

namespace tessarine::platform {

// An RGBValue keeps red in its lowest byte; QColor takes the channels one by one.
inline QColor ToQColor(RGBValue value) {
    const auto packed = static_cast<std::uint32_t>(value);
    return QColor(static_cast<int>(packed & 0xFFu), static_cast<int>((packed >> 8) & 0xFFu),
                  static_cast<int>((packed >> 16) & 0xFFu));
}

inline RGBValue FromQColor(const QColor& color) {
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

} // namespace tessarine::platform
