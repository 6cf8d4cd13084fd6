#pragma once

#include <functional>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <type_traits>

// The application's diagnostic log: fixed English formats with printf-style placeholders,
// sent to the journal through libsystemd (syslog(3) where no journal runs) and standard error,
// each line under the identifier "tarnix-shell" with its priority and, where given, fields of
// its own (TARNIX_STATE=...). Nothing logged here is shown to the owner, and no credential is
// ever passed to it.
//
// Placeholders: %@ (any value as text), %d (integer), %.Nf (number with N decimals), %%.
class SystemLog {
public:
    using Sink = std::function<void(const QString& line)>;

    // The syslog priorities used: a failure the owner must act on, a recovered fault, routine.
    enum class Priority { error = 3, warning = 4, info = 6 };

    // A journal field of the entry's own: an upper-case NAME and its value.
    struct Field {
        QByteArray name;
        QString value;
    };
    using Fields = QList<Field>;

    static inline const QByteArray identifier = QByteArrayLiteral("tarnix-shell");

    template <typename... Args> static void log(const char* format, const Args&... args) {
        write(formatLine(format, {toVariant(args)...}), Priority::info);
    }
    template <typename... Args> static void warning(const char* format, const Args&... args) {
        write(formatLine(format, {toVariant(args)...}), Priority::warning);
    }
    template <typename... Args> static void error(const char* format, const Args&... args) {
        write(formatLine(format, {toVariant(args)...}), Priority::error);
    }
    template <typename... Args>
    static void entry(Priority priority, const Fields& fields, const char* format,
                      const Args&... args) {
        write(formatLine(format, {toVariant(args)...}), priority, fields);
    }

    template <typename T> static QVariant toVariant(const T& value) {
        if constexpr (std::is_convertible_v<const T&, const char*>)
            return QString::fromUtf8(static_cast<const char*>(value));
        else
            return QVariant::fromValue(value);
    }

    static QString formatLine(const char* format, const QVariantList& args);
    static void write(const QString& line, Priority priority = Priority::info,
                      const Fields& fields = {});

    // A child's output as the line `prefix` + `utf8`, passed on as it came but for the line
    // feeds that end it: an agent chunk runs to 64 KiB, and formatting it cost more than
    // reading and storing it. Informational, and marked TARNIX_SOURCE=agent in the journal.
    static void relay(const char* prefix, QByteArrayView utf8);

    // A helper's output, one informational entry per line, under `prefix` unless the line
    // already starts with it (the console's scripts name themselves); blank lines are left out.
    static void lines(const QString& prefix, const QString& text);

    // One entry as the journal would get it.
    struct Entry {
        QString line;
        Priority priority;
        Fields fields;
    };
    using EntrySink = std::function<void(const Entry& entry)>;

    // Tests capture lines here, or whole entries; with neither, lines go to the journal and
    // standard error again.
    static void setSink(Sink sink);
    static void setEntrySink(EntrySink sink);

    // Looks again for the journal's socket and at where standard error leads, at once rather
    // than within the second the answers are kept: for a process whose surroundings changed.
    static void recheckOutputs();
};
