#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Tests that use a connection include QDBusConnection and link Qt's D-Bus module.
class QDBusConnection;

// A session bus of the test's own: a dbus-daemon with a minimal configuration (no service
// folders, so nothing on the machine is ever activated on it), listening in a temporary
// folder, stopped with the fixture. Desktop services on it are stand-ins the test starts.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool running() const { return !m_address.isEmpty(); }
    // The address to hand to another process as DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return m_address; }
    // A connection of this process to the bus; each name is one connection.
    QDBusConnection connect(const QString& name) const;
    // Whether a well-known name has an owner, waiting up to a few seconds for it to appear.
    bool waitForName(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections;
};
