/*
 * Asks the login manager over D-Bus to restart or power off the computer. The process-wide switch
 * is checked first, then the bus, then the service, so nothing is sent until all three allow it. A
 * refusal comes back as a translated sentence, and empty text means no error reply arrived.
 */
#include "dialogs/qt/SessionRequests.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>

namespace tessarine::dialogs {

namespace {

// One flag serves the setter and the request. It starts true, so requests go out unless a program
// turns them off.
bool& RequestsEnabled() {
    static bool enabled = true;
    return enabled;
}

const QString LoginManagerService = QStringLiteral("org.freedesktop.login1");
const QString LoginManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

void SetSessionEndRequestsEnabled(bool enabled) {
    RequestsEnabled() = enabled;
}

QString RequestSessionEnd(SessionEnd kind) {
    if (!RequestsEnabled()) {
        return QObject::tr("Restarting and shutting down are turned off in this program.");
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return QObject::tr("The computer's system message bus cannot be reached, so Tessarine "
                           "cannot ask for a restart or shut-down. Use your desktop's own "
                           "menu instead.");
    }
    // A lookup that fails also counts as no service, since an error reply converts to false.
    if (bus.interface() == nullptr || !bus.interface()->isServiceRegistered(LoginManagerService)) {
        return QObject::tr("This computer has no login manager that takes restart or shut-down "
                           "requests. Use your desktop's own menu instead.");
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        LoginManagerService, LoginManagerPath, LoginManagerInterface,
        kind == SessionEnd::Restart ? QStringLiteral("Reboot") : QStringLiteral("PowerOff"));
    // Interactive: the login manager may ask the user for a password first.
    call << true;
    // Waits up to 120,000 ms, two minutes, so there is time to type a password, while the
    // program's windows go on handling events. A timeout also comes back as an error message and
    // takes the branch below.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, 120 * 1000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        return QObject::tr("The login manager refused the request: %1").arg(reply.errorMessage());
    }
    return {};
}

} // namespace tessarine::dialogs
