#pragma once

#include <memory>

#include <QtTest>

#include "app/JobOwner.h"
#include "app/frmMain.h"

namespace tessarine::testing {

// A main window shown and active on the test's screen. The window deletes itself on
// close; a test owns it instead, so that setting is turned off. Closing the job's last
// window with unsaved work (a test's cleanup closing the Design View) discards it without
// a dialog; a test about that question answers it itself.
inline std::unique_ptr<frmMain> ShownMainWindow() {
    auto window = std::make_unique<frmMain>();
    window->Owner().on_unsavedQuestion = [](const QString&) {
        return JobOwner::UnsavedChoice::Discard;
    };
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) {
        qFatal("the main window did not become active");
    }
    return window;
}

} // namespace tessarine::testing
