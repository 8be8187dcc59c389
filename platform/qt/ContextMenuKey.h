#pragma once

#include <QObject>

namespace tessarine::platform {

// Shift+F10 opens the context menu of the widget with the keyboard focus, as the Menu key
// does: the desktop's second way to it, for keyboards without a Menu key. Installed on the
// application, it serves every window.
class ContextMenuKey final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Installs one on the application; later calls do nothing.
    static void InstallForProgram();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tessarine::platform
