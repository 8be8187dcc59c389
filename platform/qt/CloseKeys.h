#pragma once

class QWidget;

namespace tessarine::platform {

// Escape and the desktop's Close keys (Ctrl+W) close a tool window, wherever the focus is
// inside it. A list's open popup or a dialog of the window takes Escape first.
void AddCloseKeys(QWidget& window);

} // namespace tessarine::platform
