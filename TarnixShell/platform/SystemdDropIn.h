#pragma once

#include <optional>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The drop-in file of the service unit that the application owns: a [Service] section with
// one Environment= assignment per key it sets and one UnsetEnvironment= line per key it
// clears. Deleting its own assignment would leave a value the unit itself sets in force;
// systemd applies UnsetEnvironment= after every other source, so a cleared key stays cleared.
// Each line is quoted and escaped by systemd's rules (C escapes inside double quotes, "%%"
// for a percent sign), so any value, also one with spaces, quotes, backslashes, "%", "$" or
// line breaks, reaches the agent unchanged.
class SystemdDropIn {
public:
    using Entry = QPair<QString, QString>;
    using Entries = QList<Entry>;

    struct Contents {
        Entries assignments;
        QStringList unset;
    };

    // One Environment= line (without the line break) that systemd reads back as key=value.
    static QString assignment(const QString& key, const QString& value);
    // The key and value of a line written by assignment(); none for any other line.
    static std::optional<Entry> parseAssignment(const QString& line);
    // One UnsetEnvironment= line (without the line break) for the key.
    static QString unsetting(const QString& key);
    // The key of a line written by unsetting(); none for any other line.
    static std::optional<QString> parseUnsetting(const QString& line);

    // The lines of the file, in file order; a missing or unreadable file has none.
    static Contents read(const QString& path);
    // Replaces the file atomically, creating its folder. False when it could not be written,
    // or when a value is longer than systemd would read as one line; the old file then stays.
    static bool write(const QString& path, const Contents& contents);

    static constexpr qsizetype maxValueLength = 16 * 1024;
    static constexpr qint64 maxFileBytes = 1024 * 1024;
};
