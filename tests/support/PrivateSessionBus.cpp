/*
 * Writes a bus configuration into the temporary folder, starts dbus-daemon on it and takes the
 * address from the first line the daemon prints. If a step fails early, the address stays empty
 * and running() is false. Connections made through connect() are remembered by name so that the
 * destructor can close them before it stops the daemon.
 */
#include "PrivateSessionBus.h"

#include "RunTask.h"

#include <QDBusConnectionInterface>
#include <QFile>

namespace {

const QByteArray configTemplate = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

constexpr int startTimeoutMs = 10000;

} // namespace

PrivateSessionBus::PrivateSessionBus() {
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QByteArray(configTemplate).replace("@DIR@", QFile::encodeName(m_dir.path())));
    file.close();
    m_daemon.start(QStringLiteral("/usr/bin/dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(startTimeoutMs)) return;
    // A read may bring only part of a line, so this repeats until a whole one is there or the
    // daemon has ended.
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(startTimeoutMs);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() == QProcess::NotRunning) return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(startTimeoutMs)) m_daemon.kill();
    m_daemon.waitForFinished(startTimeoutMs);
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const {
    // Qt keeps connections in one table per process and returns the existing one for a known name.
    // The address in the name keeps "probe" on one bus apart from "probe" on another.
    const QString unique = name + QLatin1Char('@') + m_address;
    m_connections.append(unique);
    return QDBusConnection::connectToBus(m_address, unique);
}

bool PrivateSessionBus::waitForName(const QString& name) const {
    const QDBusConnection probe = connect(QStringLiteral("probe"));
    return waitUntil([&] { return probe.interface()->isServiceRegistered(name).value(); });
}
