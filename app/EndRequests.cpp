/*
 * Carries SIGTERM and SIGHUP through a non-blocking socket pair into the event loop, where a
 * notifier drains the bytes and emits endRequested(true); the session manager's request arrives as
 * a Qt signal and becomes endRequested(false) directly. The descriptors and the saved signal
 * actions are file-wide, because a signal handler is given no object to work on.
 */
#include "app/EndRequests.h"

#include <array>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

namespace tessarine {

namespace {

// The two ends of the pipe between the signal handler and the event loop; -1 while none.
std::array<int, 2> signalPipe{-1, -1};

constexpr std::array<int, 2> EndingSignals{SIGTERM, SIGHUP};
std::array<struct sigaction, EndingSignals.size()> previousActions{};

extern "C" void noteEndingSignal(int /*signal*/) {
    const char byte = 1;
    // Nothing to do about a full pipe: one byte waiting already says the same.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

EndRequests::EndRequests(QObject* parent) : QObject(parent) {
    // Non-blocking ends keep the handler from hanging on a full buffer and let the read loop in
    // readSignal end. If the pair cannot be made, notifier_ stays null and the signals keep their
    // earlier actions.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe.data()) ==
        0) {
        notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &EndRequests::readSignal);
        struct sigaction action {};
        action.sa_handler = noteEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            ::sigaction(EndingSignals[i], &action, &previousActions[i]);
        }
    }
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { emit endRequested(false); });
    }
}

EndRequests::~EndRequests() {
    if (notifier_ == nullptr) {
        return;
    }
    // The old actions return before the descriptors close, so that no late signal writes to a
    // closed one.
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        ::sigaction(EndingSignals[i], &previousActions[i], nullptr);
    }
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe = {-1, -1};
}

void EndRequests::readSignal() {
    std::array<char, 16> bytes{};
    // Emptying the buffer first turns several waiting signals into one endRequested(true).
    while (::read(signalPipe[0], bytes.data(), bytes.size()) > 0) {
    }
    emit endRequested(true);
}

} // namespace tessarine
