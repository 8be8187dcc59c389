// The icons: the pick-icon dialog, icons taken from files, and copies of icons.

#include <QFileInfo>

#include "dialogs/qt/IconFile.h"
#include "dialogs/qt/ObjectsAndPrinter.h"
#include "dialogs/qt/PickIconDialog.h"

namespace tessarine::dialogs {

// An icon here is a handle with a picture filed under it in the shared store behind Objects(). The
// path and index picked in the dialog have the form that extraction takes, and the two handles it
// files can then be copied or destroyed separately. An unknown handle gives NullHandle or 0.
std::int32_t QtSystem::PickIconDialog(Handle hwndOwner, std::string& pathBuffer,
                                      std::uint32_t /*bufferSize*/, std::int32_t& iconIndex) {
    // The buffer's own size is the room there is for the chosen path.
    dialogs::PickIconDialog dialog(WindowFromHandle(hwndOwner));
    dialog.setFile(FromBuffer(pathBuffer));
    dialog.setIconNumber(iconIndex);
    if (dialog.exec() != QDialog::Accepted || dialog.iconNumber() < 0) {
        return 0;
    }
    if (!WriteIntoBuffer(pathBuffer, ToText(dialog.file()))) {
        return 0;
    }
    iconIndex = dialog.iconNumber();
    return 1;
}

std::uint32_t QtSystem::ExtractIconEx(const std::string& fileName, std::int32_t iconIndex,
                                      Handle& largeIcon, Handle& smallIcon, std::uint32_t count) {
    // All pictures read count as one icon in several sizes, so the file holds 0 or 1 icons. With
    // three pictures, index -1 returns 1, index 0 fills both handles and index 1 returns 0.
    const QList<QImage> pictures = ReadIconImages(FromBuffer(fileName));
    const std::uint32_t iconCount = pictures.isEmpty() ? 0 : 1;
    if (iconIndex == -1) {
        // Index -1 asks how many icons the file holds.
        return iconCount;
    }
    if (count == 0 || iconIndex < 0 || static_cast<std::uint32_t>(iconIndex) >= iconCount) {
        return 0;
    }
    ObjectsAndPrinter& state = Objects();
    largeIcon = state.handles.NewHandle();
    state.icons.Add(largeIcon, IconAtSize(pictures, LargeIconSide));
    smallIcon = state.handles.NewHandle();
    state.icons.Add(smallIcon, IconAtSize(pictures, SmallIconSide));
    return 1;
}

Handle QtSystem::CopyIcon(Handle icon) {
    ObjectsAndPrinter& state = Objects();
    const QImage* image = state.icons.Find(icon);
    if (image == nullptr) {
        return NullHandle;
    }
    // Held by value, because image points into the store that Add is about to change.
    const QImage copy = *image;
    const Handle handle = state.handles.NewHandle();
    state.icons.Add(handle, copy);
    return handle;
}

std::int32_t QtSystem::DestroyIcon(Handle icon) {
    return Objects().icons.Remove(icon) ? 1 : 0;
}

} // namespace tessarine::dialogs
