#pragma once

// What the Qt system keeps behind its handles (memory blocks, device contexts, fonts, item
// lists and icons) and the application's current printer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QImage>
#include <QString>

#include "dialogs/HandleStore.h"
#include "dialogs/qt/QtSystem.h"

namespace tessarine::dialogs {

// The application's current printer: an installed printer and the settings the program
// keeps for it. Unset until first asked for; then the system's default printer.
struct CurrentPrinter {
    QString name;
    std::int32_t copies = 1;
    std::int32_t orientation = PrinterSetting::Portrait;
    std::int32_t duplex = PrinterSetting::Simplex;
};

struct QtSystem::ObjectsAndPrinter {
    // Far above the window handles, which count up from 1.
    static constexpr Handle FirstHandle = 0x10000000;

    HandleStore handles{FirstHandle};
    // Icons are pictures, which only the toolkit can hold; their handles come from the
    // same counter as all others.
    HandleTable<QImage> icons;
    std::optional<CurrentPrinter> printer;
};

// A UTF-8 text as Qt text.
QString FromText(std::string_view text);
// A record's buffer as Qt text, up to its first NUL.
QString FromBuffer(std::string_view buffer);
// A Qt text as UTF-8.
std::string ToText(const QString& text);

} // namespace tessarine::dialogs
