#include "platform/qt/WindowPlacement.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace tessarine::platform {

namespace {

// Until the window manager has framed a window its frame is unknown; room for a title bar
// and thin borders keeps the first size inside the screen, and the true frame corrects it
// once it is known.
constexpr QMargins UnknownFrameAllowance(4, 32, 4, 4);

QSettings programSettings() {
    return QSettings(QStringLiteral("tessarine"), QStringLiteral("tessarine"));
}

} // namespace

WindowPlacement::WindowPlacement(QWidget* window, const QString& name, Sizing sizing)
    : QObject(window), window_(window), name_(name), sizing_(sizing) {
    window->installEventFilter(this);
    // Windows still open when the program ends are never hidden first.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            if (window_ != nullptr && window_->isVisible()) {
                Save();
            }
        });
    }
}

WindowPlacement* WindowPlacement::Keep(QWidget* window, const QString& name, Sizing sizing) {
    if (WindowPlacement* kept = Of(window)) {
        return kept;
    }
    return new WindowPlacement(window, name, sizing);
}

WindowPlacement* WindowPlacement::Of(const QWidget* window) {
    return window->findChild<WindowPlacement*>(QString(), Qt::FindDirectChildrenOnly);
}

QRect WindowPlacement::Inside(const QRect& frame, const QRect& available) {
    const QSize size = frame.size().boundedTo(available.size());
    const int left = std::clamp(frame.left(), available.left(),
                                available.left() + available.width() - size.width());
    const int top = std::clamp(frame.top(), available.top(),
                               available.top() + available.height() - size.height());
    return {QPoint(left, top), size};
}

QString WindowPlacement::Key() const {
    return QStringLiteral("windows/") + name_;
}

QMargins WindowPlacement::frameMargins() const {
    const QRect frame = window_->frameGeometry();
    const QRect client = window_->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void WindowPlacement::KeepOnScreen() {
    QWidget* window = window_;
    if (window == nullptr || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen |
                                                       Qt::WindowMinimized)) != 0) {
        return;
    }
    const QMargins known = frameMargins();
    const bool framed = !known.isNull();
    frameUsed_ = framed ? known : UnknownFrameAllowance;
    QRect frame = window->geometry().marginsAdded(frameUsed_);
    // A window that was never moved and has not been framed yet is placed by the window
    // manager: only its size can be checked now, and its position once it is framed.
    const bool positionKnown = framed || window->testAttribute(Qt::WA_Moved);
    const QScreen* screen = positionKnown ? QGuiApplication::screenAt(frame.center()) : nullptr;
    if (screen == nullptr) {
        screen = window->screen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    if (!positionKnown) {
        frame.moveTopLeft(available.topLeft());
    }
    const QRect inside = Inside(frame, available);
    if (sizing_ == Sizing::Restored && inside.size() != frame.size()) {
        window->resize(inside.size().shrunkBy(frameUsed_));
    }
    if (positionKnown && inside.topLeft() != frame.topLeft()) {
        if (framed) {
            window->move(inside.topLeft());
        } else {
            // The client area placed inside the room allowed for a frame: a thinner true
            // frame then leaves the window where it was put, not beside it.
            window->setGeometry(QRect(
                inside.topLeft() + QPoint(frameUsed_.left(), frameUsed_.top()), window->size()));
        }
    }
}

void WindowPlacement::Save() const {
    if (window_ == nullptr) {
        return;
    }
    QSettings settings = programSettings();
    if (sizing_ == Sizing::Restored) {
        settings.setValue(Key() + QStringLiteral("/geometry"), window_->saveGeometry());
    } else {
        settings.setValue(Key() + QStringLiteral("/position"), window_->pos());
    }
}

void WindowPlacement::restore() {
    const QSettings settings = programSettings();
    if (sizing_ == Sizing::Restored) {
        const QByteArray geometry =
            settings.value(Key() + QStringLiteral("/geometry")).toByteArray();
        restored_ = !geometry.isEmpty() && window_->restoreGeometry(geometry);
        return;
    }
    const QVariant position = settings.value(Key() + QStringLiteral("/position"));
    if (position.isValid()) {
        window_->move(position.toPoint());
        restored_ = true;
    }
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
        if (!shownBefore_) {
            shownBefore_ = true;
            restore();
        }
        KeepOnScreen();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The window manager's frame has become known, or changed: placed again with it.
        if (window_->isVisible() && !frameMargins().isNull() && frameMargins() != frameUsed_) {
            KeepOnScreen();
        }
        break;
    case QEvent::Hide:
        // A spontaneous hide is the window being minimised, which keeps its place.
        if (!event->spontaneous()) {
            Save();
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace tessarine::platform
