#pragma once

// What the Qt system keeps for the colour, font, printer, folder and icon functions: one
// table per kind of handle, and the application's current printer. Handles of every
// table come from one counter that starts far above the window handles, so that no two
// objects of any kind ever share a number and a handle of one kind passed where another
// is expected finds nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <QImage>
#include <QString>

#include "dialogs/Records.h"
#include "dialogs/qt/QtSystem.h"

namespace tessarine::dialogs {

template <typename Object> class HandleTable {
public:
    void Add(Handle handle, Object object) { objects_.insert_or_assign(handle, std::move(object)); }
    Object* Find(Handle handle) {
        const auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : &found->second;
    }
    bool Remove(Handle handle) { return objects_.erase(handle) > 0; }
    std::size_t Count() const { return objects_.size(); }

private:
    std::map<Handle, Object> objects_;
};

// A global memory block: its bytes and how often it is locked.
struct GlobalBlock {
    std::vector<std::uint8_t> bytes;
    std::int32_t lockCount = 0;
};

// A device context: the window it draws on and the font selected into it.
struct DeviceContext {
    Handle window = NullHandle;
    Handle selectedFont = NullHandle;
};

// The platform's numbers for a printer's orientation and duplex setting.
namespace PrinterSetting {
inline constexpr std::int32_t Portrait = 1;
inline constexpr std::int32_t Landscape = 2;
inline constexpr std::int32_t Simplex = 1;
inline constexpr std::int32_t DuplexLongEdge = 2;  // pages turn like a book
inline constexpr std::int32_t DuplexShortEdge = 3; // pages turn like a notepad
} // namespace PrinterSetting

// The application's current printer: an installed printer and the settings the program
// keeps for it. Unset until first asked for; then the system's default printer.
struct CurrentPrinter {
    QString name;
    std::int32_t copies = 1;
    std::int32_t orientation = PrinterSetting::Portrait;
    std::int32_t duplex = PrinterSetting::Simplex;
};

struct QtSystem::OtherDialogState {
    // Far above the window handles, which count up from 1.
    static constexpr Handle FirstHandle = 0x10000000;

    Handle lastHandle = FirstHandle;
    Handle NewHandle() { return ++lastHandle; }

    HandleTable<GlobalBlock> memoryBlocks;
    HandleTable<DeviceContext> deviceContexts;
    HandleTable<QFont> fonts;
    HandleTable<QString> itemLists; // an item list is the absolute path of a folder or file
    HandleTable<QImage> icons;
    std::optional<CurrentPrinter> printer;
};

// Texts of the records are UTF-8 and may carry NUL padding: the text up to the first NUL.
QString TextUpToNul(const std::string& text);
// A text as UTF-8.
std::string ToText(const QString& text);
// Writes text and a NUL into the buffer without changing its size; false (and the buffer
// untouched) when it does not fit.
bool WriteIntoBuffer(std::string& buffer, const std::string& text);

} // namespace tessarine::dialogs
