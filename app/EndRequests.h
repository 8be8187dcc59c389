#pragma once

#include <QObject>

class QSocketNotifier;

namespace tessarine {

// Turns the requests to end the program that come from outside into one Qt signal on the
// GUI thread: SIGTERM and SIGHUP (a service manager, a closed terminal) and the desktop
// session's request to save before it logs out. A signal handler may do almost nothing, so
// it only writes a byte to a pipe, which the event loop reads.
class EndRequests final : public QObject {
    Q_OBJECT

public:
    // One per program; it installs the handlers, and puts back the previous ones when it
    // ends.
    explicit EndRequests(QObject* parent = nullptr);
    ~EndRequests() override;
    EndRequests(const EndRequests&) = delete;
    EndRequests& operator=(const EndRequests&) = delete;

signals:
    // The program is about to be ended, or the desktop session asks that work be saved.
    // `quit` is true for a signal (the program should end now) and false for the
    // session's request (the session manager ends it, or the user cancels the logout).
    void endRequested(bool quit);

private:
    void readSignal();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tessarine
