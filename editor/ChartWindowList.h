#pragma once

#include <memory>

#include <QList>
#include <QPointer>

#include "job/qt/JobSession.h"

namespace tessarine::editor {

// The open windows of one kind, at most one per palette of a session: finding the one of
// a palette, and opening it (made first when there is none) in front of the others.
// Window has Session() and Palette(), and is made from the shared session and a palette.
template <typename Window> class ChartWindowList {
public:
    static Window* Find(const job::JobSession& session, int palette) {
        for (const QPointer<Window>& window : windows()) {
            if (window && &window->Session() == &session && window->Palette() == palette) {
                return window.data();
            }
        }
        return nullptr;
    }

    static Window* Open(const std::shared_ptr<job::JobSession>& session, int palette) {
        Window* window = Find(*session, palette);
        if (window == nullptr) {
            window = new Window(session, palette);
            windows().removeAll(nullptr);
            windows().append(window);
        }
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }

private:
    static QList<QPointer<Window>>& windows() {
        static QList<QPointer<Window>> open;
        return open;
    }
};

} // namespace tessarine::editor
