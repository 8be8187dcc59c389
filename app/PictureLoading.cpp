/*
 * Runs a loader on a detached thread and makes the caller wait for its picture in two stages.
 * First the caller blocks briefly on a condition variable; if that is not enough, it runs a local
 * event loop that a timer or the Escape key ends. Both threads hold SharedLoad through a shared
 * pointer, so either may finish first.
 */
#include "app/PictureLoading.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

namespace tessarine {

namespace {

// What the loading thread and the waiting window share; it lives as long as either needs it.
struct SharedLoad {
    std::atomic<bool> cancel{false};
    // Guards result; cancel is atomic and is set without it.
    std::mutex lock;
    std::condition_variable finished;
    // Empty until the loader has returned, which is how both stages of the wait know that it is
    // done.
    std::optional<SourcePicture> result;
};

// While a slow load runs: Escape stops waiting; every other key and click is held off, so
// that nothing starts beside the loading, while painting goes on.
class WaitingFilter final : public QObject {
public:
    explicit WaitingFilter(QEventLoop& loop) : loop_(loop) {}
    bool escaped = false;

protected:
    // Installed on the application, this sees events before their receivers do, and true stops
    // them there. Timer and paint events fall to the default branch, so polling and drawing
    // continue.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                escaped = true;
                loop_.quit();
            }
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QEventLoop& loop_;
};

SourcePicture cancelled() {
    SourcePicture result;
    result.problem = PictureProblem::Cancelled;
    return result;
}

} // namespace

SourcePicture PictureLoading::Run(Loader load) {
    auto shared = std::make_shared<SharedLoad>();
    const auto loader = std::make_shared<Loader>(std::move(load));
    // Shared rather than moved into the thread, so that the loader is still there for the catch
    // branch when the thread cannot start.
    try {
        std::thread([shared, loader] {
            // Runs without the lock; otherwise the waiting side would stall on it for the whole
            // load.
            SourcePicture result = (*loader)(shared->cancel);
            const std::lock_guard<std::mutex> guard(shared->lock);
            shared->result = std::move(result);
            shared->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: load here, as before.
        return (*loader)(shared->cancel);
    }
    {
        // The predicate covers a load that finished before the wait began as well as a false
        // wake-up. This block ends before the event loop starts, as the thread needs the lock to
        // store its result.
        std::unique_lock<std::mutex> guard(shared->lock);
        if (shared->finished.wait_for(guard, QuickLoad,
                                      [&] { return shared->result.has_value(); })) {
            return std::move(*shared->result);
        }
    }

    QEventLoop loop;
    WaitingFilter filter(loop);
    qApp->installEventFilter(&filter);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QTimer poll;
    constexpr int PollMilliseconds = 10;
    // A result that arrives between the timed wait and exec() is not missed: the next tick, 10
    // milliseconds later, finds it.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const std::lock_guard<std::mutex> guard(shared->lock);
        if (shared->result) {
            loop.quit();
        }
    });
    poll.start(PollMilliseconds);
    loop.exec();
    poll.stop();
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&filter);

    // Escape wins even if the picture arrived at the same moment. The thread is not waited for.
    if (filter.escaped) {
        shared->cancel = true;
        return cancelled();
    }
    const std::lock_guard<std::mutex> guard(shared->lock);
    return std::move(*shared->result);
}

} // namespace tessarine
