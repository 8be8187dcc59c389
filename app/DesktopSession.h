#pragma once

class QApplication;

namespace tessarine {

// The name of the desktop entry and of the icon that the installation puts in place.
inline constexpr const char* DesktopApplicationId = "org.tessarine.Tessarine";

// Makes the program a citizen of the desktop it runs on: ties its windows to the desktop
// entry (so the task bar shows the launcher's name and icon), gives every window the
// program's icon, lets Shift+F10 open the context menus as the Menu key does, and loads Qt's own
// translations for the user's language, so that the file dialog and the message boxes speak it,
// together with Tessarine's own where one is installed. Call it once, right after the application
// object is made.
void JoinDesktop(QApplication& application);

} // namespace tessarine
