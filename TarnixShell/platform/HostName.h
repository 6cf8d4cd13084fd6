#pragma once

#include <QString>

// The machine's names: the owner-chosen "pretty" name (hostnamectl keeps it as
// PRETTY_HOSTNAME in /etc/machine-info) and the network host name.
class HostName {
public:
    static inline const QString machineInfoPath = QStringLiteral("/etc/machine-info");

    // Empty when unset or unreadable.
    static QString prettyName(const QString& machineInfoFile = machineInfoPath);
    static QString hostName();

    // The value of PRETTY_HOSTNAME in a machine-info text: shell-style, optionally quoted.
    static QString prettyNameIn(const QByteArray& machineInfo);
};
