/*
 * Gathers idle readings in rounds of chained asynchronous calls and works out the idle time from
 * the stored readings on demand. A refresh finds the logind session if its path is not known yet,
 * reads that session's hint, then asks the screen saver, and finish ends the round with updated.
 * Each branch, failures included, has to reach finish, or m_asking stays set and later refreshes
 * are dropped. The session path outlives a round and is cleared once the session stops answering
 * with a usable hint. idleFor asks nothing and only extrapolates from the last answers.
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
    if (!reply || reply->isEmpty()) return QString();
    // A reply of another type yields an empty path, which callers take as not found.
    return reply->first().value<QDBusObjectPath>().path();
}

// The user's Display property: a (session id, object path) structure; "/" for none.
QString displayPath(const QVariant& display) {
    if (!display.canConvert<QDBusArgument>()) return QString();
    // The const matters: it selects the reading overloads of beginStructure and endStructure,
    // while the others are for writing.
    const QDBusArgument argument = display.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType) return QString();
    QString id;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    return path.path() == u"/" ? QString() : path.path();
}

} // namespace

IdleMonitor::Identity IdleMonitor::Identity::ofThisProcess() {
    return {qEnvironmentVariable("XDG_SESSION_ID"), static_cast<quint32>(::getpid()),
            static_cast<quint32>(::getuid())};
}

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

// Connects on first use, so that building a monitor with the default buses does not touch them;
// the connection then stays for the monitor's lifetime.
const QDBusConnection& IdleMonitor::systemBus() {
    if (!m_system) m_system = std::make_unique<QDBusConnection>(m_connectSystem());
    return *m_system;
}

const QDBusConnection& IdleMonitor::sessionBus() {
    if (!m_session) m_session = std::make_unique<QDBusConnection>(m_connectSession());
    return *m_session;
}

IdleMonitor::~IdleMonitor() = default;

std::optional<std::chrono::seconds> IdleMonitor::idleFor(const QDateTime& now) const {
    std::optional<qint64> longest;
    const auto consider = [&longest](qint64 ms) {
        // Clamped at 0, as a clock set back would make the difference negative.
        longest = std::max(longest.value_or(0), std::max<qint64>(ms, 0));
    };
    // An active session counts as 0, not as no reading.
    if (m_logind) consider(m_logind->idle ? m_logind->since.msecsTo(now) : 0);
    // The screen saver's figure is aged by the time since it was read: 60 s read 5 s ago counts as
    // 65 s, and against 40 s from logind the result is 65 s.
    if (m_screenSaverMs) consider(*m_screenSaverMs + m_screenSaverReadAt.msecsTo(now));
    if (!longest) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::milliseconds(*longest));
}

void IdleMonitor::refresh() {
    if (m_asking) return;
    // Set before the first call, since on disconnected buses the whole round runs inside this
    // function.
    m_asking = true;
    if (m_sessionPath.isEmpty())
        resolveSession(m_identity.sessionId.isEmpty() ? byPid : bySessionId);
    else
        readSession();
}

void IdleMonitor::resolveSession(int step) {
    // Goes on to the next step when no path was found, so the enum's order is the search order;
    // after the last one the default case ends the search.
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
            // GetUser gives only the user's object; its Display property takes a second call.
            const QString user = objectPath(reply);
            if (user.isEmpty()) {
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
        // Without a session the old hint must go, or idleFor would keep counting from it.
        m_logind.reset();
        readScreenSaver();
        return;
    }
}

void IdleMonitor::readSession() {
    DBusCall::getAll(
        systemBus(), logind, m_sessionPath, sessionInterface, this,
        [this](std::optional<QVariantMap> properties) {
            const QVariant hint =
                properties ? properties->value(QStringLiteral("IdleHint")) : QVariant();
            const QVariant since =
                properties ? properties->value(QStringLiteral("IdleSinceHint")) : QVariant();
            // Also true when the call failed, as the variant is then empty.
            if (hint.typeId() != QMetaType::Bool) {
                // The session went away: look for it again next time.
                m_sessionPath.clear();
                m_logind.reset();
            } else {
                // IdleSinceHint is in microseconds since the epoch, so 5000000 becomes 5000 ms
                // below.
                const qint64 sinceUs = since.toLongLong();
                m_logind = LogindIdle{hint.toBool(),
                                      QDateTime::fromMSecsSinceEpoch(sinceUs / 1000, Qt::UTC)};
                // Idle without a time says nothing about how long.
                if (m_logind->idle && sinceUs <= 0) m_logind.reset();
            }
            readScreenSaver();
        });
}

void IdleMonitor::readScreenSaver() {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        screenSaver, screenSaverPath, screenSaver, QStringLiteral("GetSessionIdleTime"));
    DBusCall::call(sessionBus(), call, this, [this](DBusCall::Reply reply) {
        // Dropped first, so a failed or unreadable answer leaves no stale figure.
        m_screenSaverMs.reset();
        if (reply && !reply->isEmpty()) {
            bool ok = false;
            const qint64 ms = reply->first().toLongLong(&ok);
            if (ok) {
                m_screenSaverMs = ms;
                m_screenSaverReadAt = QDateTime::currentDateTimeUtc();
            }
        }
        finish();
    });
}

void IdleMonitor::finish() {
    // Cleared before the signal, so that a slot may call refresh again.
    m_asking = false;
    emit updated();
}
