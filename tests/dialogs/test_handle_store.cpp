// The handle store that the Qt system and the tests' fake keep their objects in.

#include <gtest/gtest.h>

#include "dialogs/HandleStore.h"

namespace tessarine::dialogs {
namespace {

TEST(HandleStore, EveryKindDrawsFromOneCounter) {
    HandleStore store(0x100);
    const Handle block = store.GlobalAlloc(4);
    const Handle context = store.GetDC(0x31);
    const Handle font = store.CreateFont(LOGFONT{});
    const Handle itemList = store.CreateItemList("/home/user");
    EXPECT_EQ(block, 0x101);
    EXPECT_EQ(context, 0x102);
    EXPECT_EQ(font, 0x103);
    EXPECT_EQ(itemList, 0x104);
    // A handle of one kind names nothing of another.
    EXPECT_EQ(store.GlobalLock(context), nullptr);
    EXPECT_EQ(store.FindDeviceContext(block), nullptr);
    EXPECT_EQ(store.FindFont(itemList), nullptr);
    EXPECT_EQ(store.FindItemList(font), nullptr);
    EXPECT_EQ(store.FindDeviceContext(context)->window, 0x31);
}

TEST(HandleStore, MemoryBlocksStartZeroedAndCountTheirLocks) {
    HandleStore store(0);
    const Handle block = store.GlobalAlloc(DeviceModeBlock::Size);
    ASSERT_NE(block, NullHandle);
    std::uint8_t* bytes = store.GlobalLock(block);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(store.GlobalLock(block), bytes);
    EXPECT_EQ(store.GlobalUnlock(block), 1); // still locked once
    EXPECT_EQ(store.GlobalUnlock(block), 0);
    EXPECT_EQ(store.GlobalUnlock(block), 0); // not locked at all

    DeviceModeBlock mode;
    mode.dmCopies(3);
    EXPECT_TRUE(store.WriteBlock(block, mode));
    EXPECT_EQ(store.ReadBlock<DeviceModeBlock>(block)->dmCopies(), 3);
    // A block too small for a record neither gives nor takes one.
    const Handle small = store.GlobalAlloc(DeviceModeBlock::Size - 1);
    EXPECT_FALSE(store.WriteBlock(small, mode));
    EXPECT_FALSE(store.ReadBlock<DeviceModeBlock>(small).has_value());

    EXPECT_EQ(store.LiveBlockCount(), 2u);
    EXPECT_EQ(store.GlobalFree(block), NullHandle);
    EXPECT_EQ(store.GlobalFree(block), block);
    EXPECT_EQ(store.GlobalLock(block), nullptr);
    EXPECT_EQ(store.LiveBlockCount(), 1u);
    // An empty block exists but has no bytes to lock; a huge one cannot be had.
    EXPECT_EQ(store.GlobalLock(store.GlobalAlloc(0)), nullptr);
    EXPECT_EQ(store.GlobalAlloc(HandleStore::LargestBlock + 1), NullHandle);
}

TEST(HandleStore, FontsAreSelectedIntoDeviceContexts) {
    HandleStore store(0);
    const Handle context = store.GetDC(NullHandle);
    const Handle first = store.CreateFont(LOGFONT{});
    const Handle second = store.CreateFont(LOGFONT{});
    EXPECT_EQ(store.SelectFont(context, first), NullHandle);
    EXPECT_EQ(store.SelectFont(context, second), first);
    EXPECT_EQ(store.FindDeviceContext(context)->selectedFont, second);
    // Selecting what is not a font, or into what is not a context, changes nothing.
    EXPECT_EQ(store.SelectFont(context, context), NullHandle);
    EXPECT_EQ(store.SelectFont(first, second), NullHandle);
    EXPECT_EQ(store.FindDeviceContext(context)->selectedFont, second);
    EXPECT_TRUE(store.DeleteFont(first));
    EXPECT_FALSE(store.DeleteFont(first));
    EXPECT_TRUE(store.ReleaseDC(context));
    EXPECT_FALSE(store.ReleaseDC(context));
}

TEST(HandleStore, ItemListsNamePaths) {
    HandleStore store(0);
    const Handle home = store.ItemListFor("/home/user");
    EXPECT_EQ(store.ItemListFor("/home/user"), home);
    EXPECT_EQ(*store.FindItemList(home), "/home/user");
    EXPECT_NE(store.CreateItemList("/home/user"), home); // a second list of the same path
    const Handle pictures = store.ItemListFor("/home/user/pics");
    EXPECT_TRUE(store.FreeItemList(pictures));
    EXPECT_EQ(store.FindItemList(pictures), nullptr);
    // A freed list is never handed out again; the path gets a new one.
    EXPECT_NE(store.ItemListFor("/home/user/pics"), pictures);
}

TEST(BufferTexts, UpToTheFirstNulAndWrittenWithOne) {
    using namespace std::string_literals;
    EXPECT_EQ(TextUpToNul("name\0padding"s), "name");
    EXPECT_EQ(TextUpToNul("no nul"), "no nul");
    EXPECT_EQ(TextUpToNul(""), "");

    std::string buffer = "xxxxxxxx";
    EXPECT_TRUE(WriteIntoBuffer(buffer, "abc"));
    EXPECT_EQ(buffer, "abc\0\0\0\0\0"s);
    EXPECT_TRUE(WriteIntoBuffer(buffer, "1234567")); // exactly fits with its NUL
    EXPECT_EQ(buffer, "1234567\0"s);
    EXPECT_FALSE(WriteIntoBuffer(buffer, "12345678"));
    EXPECT_EQ(buffer, "1234567\0"s);
}

} // namespace
} // namespace tessarine::dialogs
