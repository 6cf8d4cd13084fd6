#pragma once

#include <chrono>
#include <functional>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <type_traits>

struct iovec;

// The application's diagnostic log: fixed English formats with printf-style placeholders,
// sent to the journal (syslog where no journal runs) and standard error, each line under the
// identifier "tarnix-shell" with its priority. Nothing logged here is shown to the owner, and
// no credential is ever passed to it.
//
// Placeholders: %@ (any value as text), %d (integer), %.Nf (number with N decimals), %%.
class SystemLog {
public:
    using Sink = std::function<void(const QString& line)>;
    // Sends one journal entry, one "NAME=value" field per element; negative errno on failure.
    using JournalSender = std::function<int(const iovec* fields, int count)>;

    // The syslog priorities used.
    enum class Priority { error = 3, warning = 4, notice = 5, info = 6 };

    static inline const QByteArray identifier = QByteArrayLiteral("tarnix-shell");

    template <typename... Args> static void log(const char* format, const Args&... args) {
        write(formatLine(format, {toVariant(args)...}), Priority::notice);
    }
    template <typename... Args> static void warning(const char* format, const Args&... args) {
        write(formatLine(format, {toVariant(args)...}), Priority::warning);
    }
    template <typename... Args> static void error(const char* format, const Args&... args) {
        write(formatLine(format, {toVariant(args)...}), Priority::error);
    }

    template <typename T> static QVariant toVariant(const T& value) {
        if constexpr (std::is_convertible_v<const T&, const char*>)
            return QString::fromUtf8(static_cast<const char*>(value));
        else
            return QVariant::fromValue(value);
    }

    static QString formatLine(const char* format, const QVariantList& args);
    static void write(const QString& line, Priority priority = Priority::notice);

    // A child's output as the line `prefix` + `utf8`, passed on as it came: an agent chunk runs
    // to 64 KiB, and formatting it cost more than reading and storing it. Informational, and
    // marked TARNIX_SOURCE=agent in the journal.
    static void relay(const char* prefix, QByteArrayView utf8);

    // Tests capture lines here; an empty sink restores syslog and standard error.
    static void setSink(Sink sink);

    // How long lines go only to standard error after syslog could not be reached.
    static constexpr std::chrono::milliseconds defaultConnectRetry{1000};

    // Tests point syslog at a socket of their own; an empty path restores /dev/log.
    static void setSocketPath(const QByteArray& path,
                              std::chrono::milliseconds connectRetry = defaultConnectRetry);

    // The journal is used while its socket exists (looked at once a second). libsystemd
    // always sends to the system's socket, so tests name a socket path of their own and take
    // the fields with `sender`; empty arguments restore /run/systemd/journal/socket and
    // libsystemd.
    static void setJournal(const QByteArray& socketPath, JournalSender sender);
};
