/*
 * Creates the object and printer state on first use and converts text between UTF-8 and Qt
 * strings.
 */
#include "dialogs/qt/ObjectsAndPrinter.h"

namespace tessarine::dialogs {

QtSystem::ObjectsAndPrinter& QtSystem::Objects() {
    if (!objects_) {
        objects_ = std::make_shared<ObjectsAndPrinter>();
    }
    return *objects_;
}

QString FromText(std::string_view text) {
    // The size is passed along because a string_view need not end in a NUL.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromBuffer(std::string_view buffer) {
    return FromText(TextUpToNul(buffer));
}

std::string ToText(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace tessarine::dialogs
