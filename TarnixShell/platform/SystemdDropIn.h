#pragma once

#include <optional>
#include <QList>
#include <QPair>
#include <QString>

// The drop-in file of the service unit that the application owns: a [Service] section with
// one Environment= assignment per key. Each assignment is quoted and escaped by systemd's
// rules (C escapes inside double quotes, "%%" for a percent sign), so any value, also one with
// spaces, quotes, backslashes, "%", "$" or line breaks, reaches the agent unchanged.
class SystemdDropIn {
public:
    using Entry = QPair<QString, QString>;
    using Entries = QList<Entry>;

    // One Environment= line (without the line break) that systemd reads back as key=value.
    static QString assignment(const QString& key, const QString& value);
    // The key and value of a line written by assignment(); none for any other line.
    static std::optional<Entry> parseAssignment(const QString& line);

    // The entries of the file, in file order; a missing or unreadable file has none.
    static Entries read(const QString& path);
    // Replaces the file atomically, creating its folder. False when it could not be written.
    static bool write(const QString& path, const Entries& entries);
};
