#pragma once

#include <chrono>
#include <optional>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class PrivateSessionBus;

// The stand-in desktop of desktop_host.py on a private bus: a tray host (--watcher) and a
// notification server (--notifications) that report what they see as JSON lines and take
// commands ("item", "menu", "click <id>", "activate").
class DesktopHost {
public:
    DesktopHost(const PrivateSessionBus& bus, const QStringList& roles);
    // On the bus at this address.
    DesktopHost(const QString& busAddress, const QStringList& roles);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    bool ready() const { return m_ready; }
    // The next event of this kind, skipping others; none when none comes in time.
    std::optional<QJsonObject> next(const QString& event,
                                    std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Sends a command and returns its answer (an event of `answer` kind, or "error"); events
    // not yet taken are dropped.
    std::optional<QJsonObject> ask(const QString& command, const QString& answer);
    // Every event received so far and not yet taken.
    QList<QJsonObject> pending();

    static QString script();

private:
    void readLines();

    QProcess m_process;
    QList<QJsonObject> m_events;
    bool m_ready = false;
};
