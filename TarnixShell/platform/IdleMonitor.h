#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <QDateTime>
#include <QObject>
#include <QString>

class QDBusConnection;

// How long the owner has left the machine alone, from two sources: logind's idle hint of
// this user's session on the system bus (IdleHint, IdleSinceHint), and the screen saver's
// idle time on the session bus (org.freedesktop.ScreenSaver GetSessionIdleTime). Either can
// only miss idleness (a desktop that never reports it), so the longer of the two counts.
// Neither answering: no reading, nothing logged. A value of the wrong type or out of range (a
// negative time, one longer than longestIdle, an idle start after now) says nothing: it is
// never taken for the owner at the keyboard.
class IdleMonitor : public QObject {
    Q_OBJECT
public:
    // Longer than any session lasts: an idle time beyond it is a fault of the source.
    static constexpr std::chrono::milliseconds longestIdle = std::chrono::hours(24 * 366);

    // Which logind session is the owner's: XDG_SESSION_ID, else the session of this process,
    // else the display session of this user.
    struct Identity {
        QString sessionId;
        quint32 pid = 0;
        quint32 uid = 0;
        static Identity ofThisProcess();
    };

    // On the system and session buses, reached at the first refresh.
    explicit IdleMonitor(QObject* parent = nullptr);
    IdleMonitor(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                Identity identity, QObject* parent = nullptr);
    ~IdleMonitor() override;

    // Idle time at `now`; none when no source said anything at the last refresh.
    std::optional<std::chrono::seconds> idleFor(const QDateTime& now) const;
    // At most one round of questions in flight; a refresh meanwhile is dropped.
    void refresh();

signals:
    void updated();

private:
    struct LogindIdle {
        bool idle = false;
        QDateTime since;
    };

    void resolveSession(int step);
    void readSession();
    void readScreenSaver();
    void finish();

    const QDBusConnection& systemBus();
    const QDBusConnection& sessionBus();

    std::function<QDBusConnection()> m_connectSystem;
    std::function<QDBusConnection()> m_connectSession;
    std::unique_ptr<QDBusConnection> m_system;
    std::unique_ptr<QDBusConnection> m_session;
    Identity m_identity;
    QString m_sessionPath;
    std::optional<LogindIdle> m_logind;
    std::optional<qint64> m_screenSaverMs;
    QDateTime m_screenSaverReadAt;
    bool m_asking = false;
};
