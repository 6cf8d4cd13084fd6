#include "DesktopHost.h"

#include "PrivateSessionBus.h"
#include "RunTask.h"

#include <QJsonDocument>
#include <QProcessEnvironment>

DesktopHost::DesktopHost(const PrivateSessionBus& bus, const QStringList& roles)
    : DesktopHost(bus.address(), roles) {}

DesktopHost::DesktopHost(const QString& busAddress, const QStringList& roles) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{script()} + roles);
    m_ready = next(QStringLiteral("ready")).has_value();
}

DesktopHost::~DesktopHost() {
    if (m_process.state() == QProcess::NotRunning) return;
    // End of file on its input lets the script end by itself; the kill follows only after five
    // seconds, and the second wait reaps the child.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(5000);
}

QString DesktopHost::script() {
    return QStringLiteral(TARNIX_SOURCE_DIR "/tests/support/desktop_host.py");
}

void DesktopHost::readLines() {
    while (m_process.canReadLine()) {
        const QJsonDocument line = QJsonDocument::fromJson(m_process.readLine());
        if (line.isObject()) m_events.append(line.object());
    }
}

std::optional<QJsonObject> DesktopHost::next(const QString& event,
                                             std::chrono::milliseconds deadline) {
    std::optional<QJsonObject> found;
    // waitUntil asks once more after success: the event already taken must not be replaced.
    waitUntil(
        [&] {
            if (found) return true;
            readLines();
            for (qsizetype i = 0; i < m_events.size(); ++i) {
                const QString kind = m_events[i].value(QStringLiteral("event")).toString();
                if (kind == event) {
                    found = m_events.takeAt(i);
                    return true;
                }
            }
            // A host that has exited sends nothing more, so the wait ends early with nothing
            // found.
            return m_process.state() == QProcess::NotRunning;
        },
        deadline);
    return found;
}

std::optional<QJsonObject> DesktopHost::ask(const QString& command, const QString& answer) {
    m_events.clear();
    m_process.write(command.toUtf8() + '\n');
    std::optional<QJsonObject> found;
    waitUntil([&] {
        if (found) return true;
        readLines();
        for (const QJsonObject& e : m_events) {
            const QString kind = e.value(QStringLiteral("event")).toString();
            if (kind == answer || kind == QStringLiteral("error")) {
                // Copied, not taken: a later next() or pending() still sees this answer until
                // another ask() clears the list.
                found = e;
                return true;
            }
        }
        return m_process.state() == QProcess::NotRunning;
    });
    return found;
}

QList<QJsonObject> DesktopHost::pending() {
    readLines();
    return std::exchange(m_events, {});
}
