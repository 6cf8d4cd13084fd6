#pragma once

#include <chrono>
#include <functional>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <type_traits>

// The application's diagnostic log: fixed English formats with printf-style placeholders,
// sent to syslog (journald) and standard error. Nothing logged here is shown to the owner,
// and no credential is ever passed to it.
//
// Placeholders: %@ (any value as text), %d (integer), %.Nf (number with N decimals), %%.
class SystemLog {
public:
    using Sink = std::function<void(const QString& line)>;

    template <typename... Args> static void log(const char* format, const Args&... args) {
        write(formatLine(format, {toVariant(args)...}));
    }

    template <typename T> static QVariant toVariant(const T& value) {
        if constexpr (std::is_convertible_v<const T&, const char*>)
            return QString::fromUtf8(static_cast<const char*>(value));
        else
            return QVariant::fromValue(value);
    }

    static QString formatLine(const char* format, const QVariantList& args);
    static void write(const QString& line);

    // A child's output as the line `prefix` + `utf8`, the same line log(prefix "%@", text)
    // writes, but passed on as it came: an agent chunk runs to 64 KiB, and formatting it
    // cost more than reading and storing it.
    static void relay(const char* prefix, QByteArrayView utf8);

    // Tests capture lines here; an empty sink restores syslog and standard error.
    static void setSink(Sink sink);

    // How long lines go only to standard error after syslog could not be reached.
    static constexpr std::chrono::milliseconds defaultConnectRetry{1000};

    // Tests point syslog at a socket of their own; an empty path restores /dev/log.
    static void setSocketPath(const QByteArray& path,
                              std::chrono::milliseconds connectRetry = defaultConnectRetry);
};
