/*
 * Looks for a tray host in two places, a D-Bus service name and an X selection, and emits
 * appeared() when the first of them turns up. The constructor subscribes and also asks for the
 * present state; a host found there ends the watch without a signal, so a caller reads available()
 * right after construction. Later the registration signal and the poll timer each compare
 * available() before and after their update, and the change from none to some stops both sources.
 */
#include "platform/TrayAvailability.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <xcb/xcb.h>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

// One X connection for the life of the watch, and the tray selection of its default screen.
struct TrayAvailability::X {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t selection = XCB_NONE;

    X() {
        int screen = 0;
        connection = xcb_connect(nullptr, &screen);
        // xcb_connect() reports failure through an error state, not a null pointer. The selection
        // then stays XCB_NONE, which makes owned() answer false.
        if (xcb_connection_has_error(connection)) return;
        // The tray selection is per screen: a DISPLAY of ":0.1" sets screen to 1 and gives
        // _NET_SYSTEM_TRAY_S1.
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
            nullptr);
        if (reply) selection = reply->atom;
        free(reply);
    }
    ~X() { xcb_disconnect(connection); }
    X(const X&) = delete;
    X& operator=(const X&) = delete;

    bool owned() const {
        if (selection == XCB_NONE || xcb_connection_has_error(connection)) return false;
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        // The reply is allocated by xcb and belongs to the caller; free() accepts the null of a
        // failed request.
        free(reply);
        return owned;
    }
};

TrayAvailability::TrayAvailability(TrayAvailabilityPolicy policy, QObject* parent)
    : TrayAvailability(QDBusConnection::sessionBus(), policy, parent) {}

TrayAvailability::TrayAvailability(const QDBusConnection& bus, TrayAvailabilityPolicy policy,
                                   QObject* parent)
    : QObject(parent)
    , m_policy(policy)
    , m_bus(std::make_unique<QDBusConnection>(bus)) {
    if (m_bus->isConnected()) {
        m_watcher = new QDBusServiceWatcher(watcherService, *m_bus,
                                            QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
                [this] { setStatusNotifierHost(true); });
        // Asked after the watcher is set up, so a service registering in between is not missed. A
        // failed call yields false.
        m_statusNotifierHost = m_bus->interface()->isServiceRegistered(watcherService).value();
    }
    if (m_policy.xembed && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_x = std::make_unique<X>();
        m_xembedTray = m_x->owned();
        m_poll = new QTimer(this);
        m_poll->setInterval(m_policy.xembedPoll);
        connect(m_poll, &QTimer::timeout, this, &TrayAvailability::pollXEmbed);
        m_poll->start();
    }
    if (available()) stopWatching();
}

TrayAvailability::~TrayAvailability() = default;

void TrayAvailability::setStatusNotifierHost(bool present) {
    const bool before = available();
    m_statusNotifierHost = present;
    if (!before && available()) {
        stopWatching();
        emit appeared();
    }
}

void TrayAvailability::pollXEmbed() {
    const bool before = available();
    m_xembedTray = m_x && m_x->owned();
    if (!before && available()) {
        stopWatching();
        emit appeared();
    }
}

// Afterwards the two flags keep their last values, since nothing updates them any more.
void TrayAvailability::stopWatching() {
    delete m_watcher;
    m_watcher = nullptr;
    delete m_poll;
    m_poll = nullptr;
    m_x.reset();
}
