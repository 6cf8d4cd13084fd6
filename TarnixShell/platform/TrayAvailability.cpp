/*
 * Decides whether a tray icon would be seen, from two independent sources: a StatusNotifier
 * watcher on D-Bus and the owner of the X tray selection. The constructor asks both before it
 * returns and keeps the service watcher and the poll timer only while neither has said yes. Later
 * answers arrive through setStatusNotifierHost() or pollXEmbed(); both compare available() before
 * and after, so the change from no tray to some tray emits appeared() and ends the watching.
 * checkItemListed() stands apart: it reads the watcher's list after a delay and looks for this
 * process in it.
 */
#include "platform/TrayAvailability.h"

#include "platform/DBusCall.h"

#include <memory>
#include <optional>
#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QTimer>
#include <xcb/xcb.h>

namespace {

// Serves both as the bus name and as the interface name, in the property calls as well as in the
// signal subscription.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString hostRegisteredProperty = QStringLiteral("IsStatusNotifierHostRegistered");
const QString itemsProperty = QStringLiteral("RegisteredStatusNotifierItems");

QDBusMessage propertyGet(const QString& name) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    message << watcherService << name;
    return message;
}

// Get wraps its value in a D-Bus variant, hence the second unwrapping. A missing reply, an empty
// one or the text of an error message all come out as false.
bool trueReply(const DBusCall::Reply& reply) {
    return reply && !reply->isEmpty() && reply->first().value<QDBusVariant>().variant().toBool();
}

// A watcher lists "service", "service/path" (KDE), "service@/path" (GNOME's AppIndicator).
QString servicePart(const QString& entry) {
    // Cuts at the first slash or at sign: ":1.52/org/item" and ":1.52@/org/item" both give
    // ":1.52", while a bare service name is returned whole.
    const qsizetype end = entry.indexOf(QRegularExpression(QStringLiteral("[/@]")));
    return end < 0 ? entry : entry.left(end);
}

} // namespace

// One X connection for the life of the watch, and the tray selection of its default screen.
struct TrayAvailability::X {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t selection = XCB_NONE;

    // xcb_connect fills in the screen that DISPLAY names, so ":0.1" leads to _NET_SYSTEM_TRAY_S1.
    // It returns an object even when connecting fails, which is why the destructor disconnects in
    // either case.
    X() {
        int screen = 0;
        connection = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(connection)) return;
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
        // The zero for only-if-exists creates the atom when no tray has used it yet, so the same
        // atom serves the polls after one starts. Without a reply the selection stays XCB_NONE and
        // owned() answers false.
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

    // Waits for one round trip to the X server. Once the connection has failed the answer stays
    // false, since it is not opened again.
    bool owned() const {
        if (selection == XCB_NONE || xcb_connection_has_error(connection)) return false;
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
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
        // Watcher and signal are hooked up before the blocking question below, so a host that
        // registers in between still leads to askHostRegistered().
        m_watcher = new QDBusServiceWatcher(watcherService, *m_bus,
                                            QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
                &TrayAvailability::askHostRegistered);
        // A panel registers its host with a watcher that may have started before it.
        m_bus->connect(watcherService, watcherPath, watcherService,
                       QStringLiteral("StatusNotifierHostRegistered"), this,
                       SLOT(askHostRegistered()));
        // Asked once, before the event loop runs, as Qt's own tray asks it.
        m_statusNotifierHost =
            m_bus->interface()->isServiceRegistered(watcherService).value() &&
            trueReply(
                m_bus->call(propertyGet(hostRegisteredProperty), QDBus::Block, DBusCall::timeoutMs)
                    .arguments());
    }
    // With XEmbed ruled out by the policy, or no DISPLAY, m_x and m_poll stay null and
    // m_xembedTray stays false.
    if (m_policy.xembed && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_x = std::make_unique<X>();
        m_xembedTray = m_x->owned();
        m_poll = new QTimer(this);
        m_poll->setInterval(m_policy.xembedPoll);
        connect(m_poll, &QTimer::timeout, this, &TrayAvailability::pollXEmbed);
        m_poll->start();
    }
    // A tray found during construction emits no appeared(), so the creator has to read available()
    // itself.
    if (available()) stopWatching();
}

// Defined here because the unique_ptr members need the complete types X and QDBusConnection to
// delete them.
TrayAvailability::~TrayAvailability() = default;

// Only a yes is acted on: a failed call or a false property leaves the state as it was, and the
// next registration asks again.
void TrayAvailability::askHostRegistered() {
    DBusCall::call(*m_bus, propertyGet(hostRegisteredProperty), this,
                   [this](const DBusCall::Reply& reply) {
                       if (trueReply(reply)) setStatusNotifierHost(true);
                   });
}

// Asks once, after the whole wait. If this object is destroyed during the wait, the timer goes
// with it and done is not called.
void TrayAvailability::checkItemListed(std::function<void(bool)> done) {
    QTimer::singleShot(m_policy.itemListedWithin, this, [this, done = std::move(done)] {
        DBusCall::getAll(*m_bus, watcherService, watcherPath, watcherService, this,
                         [this, done](const std::optional<QVariantMap>& properties) {
                             // Without a registered host nobody draws the items, so the list is
                             // not even looked at.
                             if (!properties ||
                                 !properties->value(hostRegisteredProperty).toBool()) {
                                 done(false);
                                 return;
                             }
                             matchOwnItem(properties->value(itemsProperty).toStringList(), done);
                         });
    });
}

// Qt names its item org.kde.StatusNotifierItem-<pid>-<n>; a watcher that lists the sender's
// unique name instead is asked whose that name is. The bus numbers processes as it sees them,
// which in a PID namespace (Flatpak, a container) is not this process's own number: the number
// it gives this process's own connection is the one to find.
void TrayAvailability::matchOwnItem(const QStringList& entries, std::function<void(bool)> done) {
    // The closing dash keeps process 123 from matching an item of process 1234.
    const QString ours =
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    QStringList uniqueNames;
    for (const QString& entry : entries) {
        const QString service = servicePart(entry);
        if (service.startsWith(ours)) {
            done(true);
            return;
        }
        // Unique bus names start with a colon. Other well-known names belong to other items and
        // are passed over.
        if (service.startsWith(QLatin1Char(':'))) uniqueNames.append(service);
    }
    if (uniqueNames.isEmpty()) {
        done(false);
        return;
    }
    // Shared by all the replies, which may come in any order; the last callback to go releases it.
    struct Pending {
        qsizetype left;
        std::optional<qint64> own;
        QList<qint64> listed;
        std::function<void(bool)> done;
    };
    // One answer per listed name plus one for this process's own connection: two unique names make
    // three. Each answer, failed or not, counts down once, and the one that reaches zero calls
    // done.
    auto pending =
        std::make_shared<Pending>(Pending{uniqueNames.size() + 1, {}, {}, std::move(done)});
    const auto finished = [pending] {
        if (--pending->left > 0) return;
        // In a container this process may be 2 to itself and 48213 to the bus. The listed numbers
        // come from the bus, so its number is compared, and the local one only when the bus gave
        // none.
        const qint64 own = pending->own.value_or(QCoreApplication::applicationPid());
        pending->done(pending->listed.contains(own));
    };
    const auto ask = [this](const QString& name,
                            std::function<void(std::optional<qint64>)> answer) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        message << name;
        DBusCall::call(*m_bus, message, this, [answer](const DBusCall::Reply& reply) {
            answer(reply && !reply->isEmpty() ? std::optional(reply->first().toLongLong())
                                              : std::nullopt);
        });
    };
    ask(m_bus->baseService(), [pending, finished](std::optional<qint64> pid) {
        pending->own = pid;
        finished();
    });
    // A name whose process the bus cannot tell, for instance because it has just left, adds no
    // number but still counts as answered.
    for (const QString& name : uniqueNames) {
        ask(name, [pending, finished](std::optional<qint64> pid) {
            if (pid) pending->listed.append(*pid);
            finished();
        });
    }
}

// The check on the earlier state lets an answer that arrives after an XEmbed tray was found update
// the flag without a second appeared().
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

// Works with whichever of the three exist, and the nulls make a repeated call harmless. Resetting
// m_x closes the X connection.
void TrayAvailability::stopWatching() {
    delete m_watcher;
    m_watcher = nullptr;
    delete m_poll;
    m_poll = nullptr;
    m_x.reset();
}
