/*
 * Gathers idle times from logind and the screen saver through a chain of asynchronous D-Bus calls,
 * and combines them on request. A refresh finds the session path if none is cached, reads that
 * session's hints, then asks the screen saver, and finishes by emitting updated(). Each step
 * starts the next from its reply callback, and a failed step moves on too, so the chain reaches
 * its end. The readings stay in members between refreshes, and idleFor() works from them without
 * any call.
 */
#include "platform/IdleMonitor.h"

#include "platform/DBusCall.h"

#include <algorithm>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <unistd.h>

namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString userInterface = QStringLiteral("org.freedesktop.login1.User");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The ways to find the owner's session, tried in this order.
enum Step { bySessionId, byPid, byUserDisplay, noSession };

QDBusMessage managerCall(const QString& method) {
    return QDBusMessage::createMethodCall(logind, managerPath, managerInterface, method);
}

QString objectPath(const DBusCall::Reply& reply) {
    // An error, an empty reply or a value of another type all end as an empty path, which
    // resolveSession() takes as a cue for its next step.
    if (!reply || reply->isEmpty()) return QString();
    return reply->first().value<QDBusObjectPath>().path();
}

// The user's Display property: a (session id, object path) structure; "/" for none.
QString displayPath(const QVariant& display) {
    if (!display.canConvert<QDBusArgument>()) return QString();
    const QDBusArgument argument = display.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType) return QString();
    QString id;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    return path.path() == u"/" ? QString() : path.path();
}

bool believable(qint64 ms) {
    return ms >= 0 && ms <= IdleMonitor::longestIdle.count();
}

// The screen saver's idle time in milliseconds: an integer of any width in range, else none.
std::optional<qint64> idleMilliseconds(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong ms = value.toULongLong();
        // Compared while still unsigned: a huge value would turn negative in the cast below.
        if (ms > static_cast<qulonglong>(IdleMonitor::longestIdle.count())) return std::nullopt;
        return static_cast<qint64>(ms);
    }
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong ms = value.toLongLong();
        return believable(ms) ? std::optional(ms) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// logind's IdleSinceHint: microseconds of the wall clock, as an unsigned 64-bit number.
std::optional<QDateTime> idleSince(const QVariant& value) {
    if (value.typeId() != QMetaType::ULongLong) return std::nullopt;
    const qulonglong us = value.toULongLong();
    if (us == 0) return std::nullopt;
    // Dividing first also makes the largest unsigned value fit the signed type. For example,
    // 1700000000123456 becomes 1700000000123 ms.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(us / 1000), Qt::UTC);
}

} // namespace

IdleMonitor::Identity IdleMonitor::Identity::ofThisProcess() {
    return {qEnvironmentVariable("XDG_SESSION_ID"), static_cast<quint32>(::getpid()),
            static_cast<quint32>(::getuid())};
}

// The buses are stored as functions and not opened here; systemBus() and sessionBus() call them on
// first use and keep the connection.
IdleMonitor::IdleMonitor(QObject* parent)
    : QObject(parent)
    , m_connectSystem([] { return QDBusConnection::systemBus(); })
    , m_connectSession([] { return QDBusConnection::sessionBus(); })
    , m_identity(Identity::ofThisProcess()) {}

IdleMonitor::IdleMonitor(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                         Identity identity, QObject* parent)
    : QObject(parent)
    , m_connectSystem([systemBus] { return systemBus; })
    , m_connectSession([sessionBus] { return sessionBus; })
    , m_identity(std::move(identity)) {}

const QDBusConnection& IdleMonitor::systemBus() {
    if (!m_system) m_system = std::make_unique<QDBusConnection>(m_connectSystem());
    return *m_system;
}

const QDBusConnection& IdleMonitor::sessionBus() {
    if (!m_session) m_session = std::make_unique<QDBusConnection>(m_connectSession());
    return *m_session;
}

IdleMonitor::~IdleMonitor() = default;

// Takes the longest believable reading. With logind idle for 10 minutes, and a screen saver time
// of 4 minutes read 1 minute ago, the candidates are 10 and 5 minutes, and the result is 600
// seconds. A session that is not idle counts as a reading of zero, so it gives 0 seconds rather
// than none when the screen saver is silent.
std::optional<std::chrono::seconds> IdleMonitor::idleFor(const QDateTime& now) const {
    std::optional<qint64> longest;
    const auto consider = [&longest](qint64 ms) { longest = std::max(longest.value_or(0), ms); };
    if (m_logind && !m_logind->idle) consider(0);
    if (m_logind && m_logind->idle) {
        const qint64 ms = m_logind->since.msecsTo(now);
        // An idle start later than `now` gives a negative time and is left out here.
        if (believable(ms)) consider(ms);
    }
    // A clock set back meanwhile makes the reading no younger than it was.
    if (m_screenSaverMs)
        consider(*m_screenSaverMs + std::max<qint64>(m_screenSaverReadAt.msecsTo(now), 0));
    if (!longest) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::milliseconds(*longest));
}

void IdleMonitor::refresh() {
    // The flag stays set until finish(), so two chains never write the same members at once.
    if (m_asking) return;
    m_asking = true;
    if (m_sessionPath.isEmpty())
        resolveSession(m_identity.sessionId.isEmpty() ? byPid : bySessionId);
    else
        readSession();
}

// Tries one way to find the session and calls itself with the following step when that yields no
// path. Without a session id it starts at byPid, and running past byUserDisplay lands in the
// default case.
void IdleMonitor::resolveSession(int step) {
    // Captured by value in the callbacks, since they run after this function has returned.
    const auto next = [this, step](QString path) {
        if (path.isEmpty()) {
            resolveSession(step + 1);
            return;
        }
        m_sessionPath = path;
        readSession();
    };
    switch (step) {
    case bySessionId: {
        QDBusMessage call = managerCall(QStringLiteral("GetSession"));
        call << m_identity.sessionId;
        DBusCall::call(systemBus(), call, this,
                       [next](DBusCall::Reply reply) { next(objectPath(reply)); });
        return;
    }
    case byPid: {
        QDBusMessage call = managerCall(QStringLiteral("GetSessionByPID"));
        call << m_identity.pid;
        DBusCall::call(systemBus(), call, this,
                       [next](DBusCall::Reply reply) { next(objectPath(reply)); });
        return;
    }
    case byUserDisplay: {
        QDBusMessage call = managerCall(QStringLiteral("GetUser"));
        call << m_identity.uid;
        DBusCall::call(systemBus(), call, this, [this, next](DBusCall::Reply reply) {
            const QString user = objectPath(reply);
            if (user.isEmpty()) {
                // Without a user object there is no Display to ask for, so an empty path moves the
                // search on.
                next(QString());
                return;
            }
            DBusCall::getAll(
                systemBus(), logind, user, userInterface, this,
                [next](std::optional<QVariantMap> properties) {
                    next(properties ? displayPath(properties->value(QStringLiteral("Display")))
                                    : QString());
                });
        });
        return;
    }
    default:
        // An earlier reading is dropped, or idleFor() would go on counting from a session that
        // can't be found any more.
        m_logind.reset();
        readScreenSaver();
        return;
    }
}

void IdleMonitor::readSession() {
    DBusCall::getAll(systemBus(), logind, m_sessionPath, sessionInterface, this,
                     [this](std::optional<QVariantMap> properties) {
                         const QVariant hint = properties
                                                   ? properties->value(QStringLiteral("IdleHint"))
                                                   : QVariant();
                         const QVariant since =
                             properties ? properties->value(QStringLiteral("IdleSinceHint"))
                                        : QVariant();
                         // A failed call leaves the hint invalid, so it takes this branch just
                         // like a hint of the wrong type.
                         if (hint.typeId() != QMetaType::Bool) {
                             // The session went away: look for it again next time.
                             m_sessionPath.clear();
                             m_logind.reset();
                         } else {
                             const std::optional<QDateTime> start = idleSince(since);
                             m_logind = LogindIdle{hint.toBool(), start.value_or(QDateTime())};
                             // Idle without a usable time says nothing about how long.
                             if (m_logind->idle && !start) m_logind.reset();
                         }
                         readScreenSaver();
                     });
}

void IdleMonitor::readScreenSaver() {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        screenSaver, screenSaverPath, screenSaver, QStringLiteral("GetSessionIdleTime"));
    DBusCall::call(sessionBus(), call, this, [this](DBusCall::Reply reply) {
        m_screenSaverMs =
            reply && !reply->isEmpty() ? idleMilliseconds(reply->first()) : std::nullopt;
        // Stamped when the answer arrives, so idleFor() can age it: 60000 ms read here counts as
        // 90 seconds half a minute later.
        m_screenSaverReadAt = QDateTime::currentDateTimeUtc();
        finish();
    });
}

void IdleMonitor::finish() {
    // Cleared before the signal, so a slot connected to updated() can start another refresh
    // directly.
    m_asking = false;
    emit updated();
}
