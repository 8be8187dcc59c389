#pragma once

#include <QString>

namespace tessarine::dialogs {

enum class SessionEnd { Restart, PowerOff };

// Asks the login manager of the machine (over the system bus) to restart or switch off
// the computer, letting it ask the user for permission where its policy wants that.
// Returns an empty text when the request went through, else a plain sentence saying why
// not.
QString RequestSessionEnd(SessionEnd kind);

// Turns the sending of RequestSessionEnd's request on or off. The harness programs turn it off,
// so that trying the restart and shut-down dialogs by hand never ends the session.
void SetSessionEndRequestsEnabled(bool enabled);

} // namespace tessarine::dialogs
