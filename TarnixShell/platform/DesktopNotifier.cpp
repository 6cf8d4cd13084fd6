/*
 * Sends a notice as one Notify call on its bus and watches for the answer only to learn whether it
 * failed. A failure, be it a missing bus or an error reply, goes to one place that logs the first
 * of a run; a successful reply ends the run.
 */
#include "platform/DesktopNotifier.h"

#include "platform/SystemLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString appName = QStringLiteral("Tarnix");
// The installed launcher entry and icon share this name.
const QString desktopEntry = QStringLiteral("dev.tarnix.Shell");
// The server's own default display time.
constexpr int serverDefaultTimeout = -1;

// The urgency hint must be a byte on the wire, so the level is a uchar; an int would be sent as
// another type.
uchar urgencyByte(DesktopNotice::Urgency urgency) {
    switch (urgency) {
    case DesktopNotice::Urgency::low:
        return 0;
    case DesktopNotice::Urgency::normal:
        return 1;
    case DesktopNotice::Urgency::critical:
        return 2;
    }
    // Reached only by a value outside the enum, which counts as normal.
    return 1;
}

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::make_unique<QDBusConnection>(bus)) {}

// Defined here, where QDBusConnection is complete, as the unique_ptr needs to delete it.
DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::notify(const DesktopNotice& notice) {
    if (!m_bus->isConnected()) {
        noteFailure(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), desktopEntry},
        {QStringLiteral("urgency"), QVariant::fromValue(urgencyByte(notice.urgency))},
    };
    // The order is fixed by Notify's signature; the 0 replaces no earlier notification, and the
    // empty list offers no action buttons.
    call << appName << 0u << desktopEntry << notice.summary << notice.body << QStringList() << hints
         << serverDefaultTimeout;
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isError())
                    noteFailure(reply.error().message());
                else
                    m_failureLogged = false;
            });
}

void DesktopNotifier::noteFailure(const QString& why) {
    if (m_failureLogged) return;
    m_failureLogged = true;
    SystemLog::log("tarnix: desktop notifications unavailable: %@", why);
}
