#pragma once

#include <memory>

#include <QtTest>

#include "app/frmMain.h"

namespace tessarine::testing {

// A main window shown and active on the test's screen. The window deletes itself on
// close; a test owns it instead, so that setting is turned off.
inline std::unique_ptr<frmMain> ShownMainWindow() {
    auto window = std::make_unique<frmMain>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) {
        qFatal("the main window did not become active");
    }
    return window;
}

} // namespace tessarine::testing
