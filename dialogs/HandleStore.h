#pragma once

// The objects behind the handles that the system functions hand out: global memory
// blocks, device contexts, fonts and item lists. Plain data, so that every implementation
// of the system interface keeps them the same way, the Qt one and the tests' fake alike.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/Records.h"

namespace tessarine::dialogs {

// The objects of one kind, by handle.
template <typename Object> class HandleTable {
public:
    void Add(Handle handle, Object object) { objects_.insert_or_assign(handle, std::move(object)); }
    Object* Find(Handle handle) {
        const auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : &found->second;
    }
    const Object* Find(Handle handle) const {
        const auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : &found->second;
    }
    bool Remove(Handle handle) { return objects_.erase(handle) > 0; }
    [[nodiscard]] std::size_t Size() const { return objects_.size(); }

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

// Handles of every kind come from one counter, so that no two objects of any kind ever
// share a number and a handle of one kind passed where another is expected finds nothing.
class HandleStore {
public:
    // A memory block larger than this is refused, as an exhausted heap would refuse it.
    static constexpr std::size_t LargestBlock = std::size_t{256} * 1024 * 1024;

    // The first handle handed out is the one after `lastHandle`.
    explicit HandleStore(Handle lastHandle) : lastHandle_(lastHandle) {}

    Handle NewHandle() { return ++lastHandle_; }

    // ---- Global memory.

    // A block of byteCount bytes. Every block starts zero-filled, asked for or not: a
    // block never shows what an earlier one held. 0 when the block cannot be had.
    Handle GlobalAlloc(std::size_t byteCount);
    // The block's bytes, or nullptr for a handle that names no block or an empty one.
    std::uint8_t* GlobalLock(Handle block);
    // Non-zero while the block is still locked; 0 for a block that was not locked.
    std::int32_t GlobalUnlock(Handle block);
    // 0 on success, the handle itself for a handle that names no block.
    Handle GlobalFree(Handle block);
    [[nodiscard]] std::size_t LiveBlockCount() const { return blocks_.Size(); }

    // The start of a block as a record of fixed size; nothing when the block is smaller.
    template <typename Record> std::optional<Record> ReadBlock(Handle block) const {
        const GlobalBlock* found = blocks_.Find(block);
        if (found == nullptr || found->bytes.size() < Record::Size) {
            return std::nullopt;
        }
        Record record;
        std::copy_n(found->bytes.begin(), Record::Size, record.bytes.begin());
        return record;
    }
    // Overwrites the start of a block with a record; a block too small for it is left.
    template <typename Record> bool WriteBlock(Handle block, const Record& record) {
        GlobalBlock* found = blocks_.Find(block);
        if (found == nullptr || found->bytes.size() < Record::Size) {
            return false;
        }
        std::copy(record.bytes.begin(), record.bytes.end(), found->bytes.begin());
        return true;
    }

    // ---- Device contexts.

    Handle GetDC(Handle window);
    DeviceContext* FindDeviceContext(Handle deviceContext) {
        return deviceContexts_.Find(deviceContext);
    }
    bool ReleaseDC(Handle deviceContext) { return deviceContexts_.Remove(deviceContext); }

    // ---- Fonts, each kept as the logical font it was made from.

    Handle CreateFont(const LOGFONT& font);
    [[nodiscard]] const LOGFONT* FindFont(Handle font) const { return fonts_.Find(font); }
    bool DeleteFont(Handle font) { return fonts_.Remove(font); }
    // Selects a font into a device context; returns the font selected before, or 0 when
    // either handle names nothing.
    Handle SelectFont(Handle deviceContext, Handle font);

    // ---- Item lists, each the absolute path (UTF-8) of a folder or file.

    Handle CreateItemList(std::string path);
    // The item list of path: an existing one, else a new one.
    Handle ItemListFor(const std::string& path);
    [[nodiscard]] const std::string* FindItemList(Handle itemList) const {
        return itemLists_.Find(itemList);
    }
    bool FreeItemList(Handle itemList) { return itemLists_.Remove(itemList); }

private:
    Handle lastHandle_;
    HandleTable<GlobalBlock> blocks_;
    HandleTable<DeviceContext> deviceContexts_;
    HandleTable<LOGFONT> fonts_;
    HandleTable<std::string> itemLists_;
    // The paths in itemLists_, for ItemListFor.
    std::map<std::string, Handle> itemListOfPath_;
};

} // namespace tessarine::dialogs
