#pragma once

#include <QCoreApplication>
#include <QEvent>

#include "template/frmTemplate.h"

namespace tessarine::testing {

// Closes the Design View if one is open, as its close box does, and lets its deletion
// happen at once, so that the next test starts without one.
inline void CloseDesignView() {
    if (frmTemplate* chart = frmTemplate::Existing()) {
        chart->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace tessarine::testing
