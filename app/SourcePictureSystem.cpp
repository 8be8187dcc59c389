#include "app/SourcePictureSystem.h"

namespace tessarine {

namespace {

// Room for any path the file system can hold, and more: the dialog is run with buffers of
// this size, and the chosen path is then measured against the caller's own buffer.
constexpr std::uint32_t RoomyBufferBytes = 1u << 16;

std::string untilNul(const dialogs::OptionalText& buffer) {
    if (!buffer) {
        return {};
    }
    return buffer->substr(0, buffer->find('\0'));
}

void widen(dialogs::OptionalText& buffer, std::uint32_t& size) {
    if (buffer) {
        buffer->resize(RoomyBufferBytes, '\0');
        size = RoomyBufferBytes;
    }
}

void narrow(dialogs::OptionalText& buffer, std::uint32_t& size, std::uint32_t original) {
    if (buffer) {
        buffer->resize(original, '\0');
        size = original;
    }
}

} // namespace

std::int32_t SourcePictureSystem::GetOpenFileName(dialogs::OPENFILENAME& record) {
    dialogs::OPENFILENAME roomy = record;
    widen(roomy.lpstrFile, roomy.nMaxFile);
    widen(roomy.lpstrFileTitle, roomy.nMaxFileTitle);
    const std::int32_t result = QtSystem::GetOpenFileName(roomy);
    if (result <= 0) {
        outcome_ = Outcome::Cancelled;
        return result;
    }
    const std::string path = untilNul(roomy.lpstrFile);
    const std::string title = untilNul(roomy.lpstrFileTitle);
    // A path fits when it and its ending NUL fit the buffer.
    if (path.size() + 1 > record.nMaxFile ||
        (record.lpstrFileTitle && title.size() + 1 > record.nMaxFileTitle)) {
        outcome_ = Outcome::PathTooLong;
        tooLongPath_ = path;
        pathLimit_ = record.nMaxFile > 0 ? record.nMaxFile - 1 : 0;
        return 0;
    }
    narrow(roomy.lpstrFile, roomy.nMaxFile, record.nMaxFile);
    narrow(roomy.lpstrFileTitle, roomy.nMaxFileTitle, record.nMaxFileTitle);
    record = roomy;
    outcome_ = Outcome::Chosen;
    return result;
}

void SourcePictureSystem::Forget() {
    outcome_ = Outcome::NotAsked;
    tooLongPath_.clear();
    pathLimit_ = 0;
}

SourcePictureSystem& SourcePictureDialogSystem() {
    static SourcePictureSystem system;
    return system;
}

} // namespace tessarine
