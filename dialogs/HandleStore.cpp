/*
 * Creates objects under fresh handles from one shared counter and files them in a table for their
 * kind. Later calls look the object up again by handle. Numbers are not reused, so a removed
 * object's handle finds nothing instead of a newer object.
 */
#include "dialogs/HandleStore.h"

#include <new>

namespace tessarine::dialogs {

Handle HandleStore::GlobalAlloc(std::size_t byteCount) {
    if (byteCount > LargestBlock) {
        return NullHandle;
    }
    GlobalBlock block;
    try {
        block.bytes.assign(byteCount, 0);
    } catch (const std::bad_alloc&) {
        return NullHandle;
    }
    const Handle handle = NewHandle();
    blocks_.Add(handle, std::move(block));
    return handle;
}

std::uint8_t* HandleStore::GlobalLock(Handle block) {
    GlobalBlock* found = blocks_.Find(block);
    // An empty block has no address to give, so its lock count stays unchanged.
    if (found == nullptr || found->bytes.empty()) {
        return nullptr;
    }
    ++found->lockCount;
    return found->bytes.data();
}

std::int32_t HandleStore::GlobalUnlock(Handle block) {
    GlobalBlock* found = blocks_.Find(block);
    if (found == nullptr || found->lockCount == 0) {
        return 0;
    }
    return --found->lockCount;
}

Handle HandleStore::GlobalFree(Handle block) {
    // The lock count is not consulted: freeing a locked block invalidates pointers from
    // GlobalLock.
    return blocks_.Remove(block) ? NullHandle : block;
}

Handle HandleStore::GetDC(Handle window) {
    const Handle handle = NewHandle();
    deviceContexts_.Add(handle, DeviceContext{window, NullHandle});
    return handle;
}

Handle HandleStore::CreateFont(const LOGFONT& font) {
    const Handle handle = NewHandle();
    fonts_.Add(handle, font);
    return handle;
}

Handle HandleStore::SelectFont(Handle deviceContext, Handle font) {
    DeviceContext* context = deviceContexts_.Find(deviceContext);
    if (context == nullptr || fonts_.Find(font) == nullptr) {
        return NullHandle;
    }
    // A first selection also returns 0, the context's initial font.
    return std::exchange(context->selectedFont, font);
}

Handle HandleStore::CreateItemList(std::string path) {
    const Handle handle = NewHandle();
    // Must precede the move below, which empties path; a repeated path now maps to the newest
    // list.
    itemListOfPath_.insert_or_assign(path, handle);
    itemLists_.Add(handle, std::move(path));
    return handle;
}

Handle HandleStore::ItemListFor(const std::string& path) {
    const auto found = itemListOfPath_.find(path);
    // FreeItemList leaves the path entry behind, so the remembered handle may name a freed list.
    if (found != itemListOfPath_.end() && itemLists_.Find(found->second) != nullptr) {
        return found->second;
    }
    return CreateItemList(path);
}

} // namespace tessarine::dialogs
