/*
 * Creates the dialog state on first use and moves text between Qt strings and fixed-size record
 * buffers.
 */
#include "dialogs/qt/OtherDialogState.h"

namespace tessarine::dialogs {

QtSystem::OtherDialogState& QtSystem::Other() {
    if (!other_) {
        other_ = std::make_shared<OtherDialogState>();
    }
    return *other_;
}

QString TextUpToNul(const std::string& text) {
    const std::size_t end = text.find('\0');
    return QString::fromUtf8(text.data(),
                             static_cast<qsizetype>(end == std::string::npos ? text.size() : end));
}

std::string ToText(const QString& text) {
    return text.toUtf8().toStdString();
}

bool WriteIntoBuffer(std::string& buffer, const std::string& text) {
    // The extra byte is for the NUL: a buffer of 8 takes at most 7 bytes of text.
    if (text.size() + 1 > buffer.size()) {
        return false;
    }
    // Clearing supplies that NUL and removes what a longer, earlier text left behind.
    std::fill(buffer.begin(), buffer.end(), '\0');
    buffer.replace(0, text.size(), text);
    return true;
}

} // namespace tessarine::dialogs
