/*
 * Turns the command line of the simulated console into a ConsoleOptions value. parse walks the
 * arguments as pairs of name and value, checks numbers through wholeNumber and stops at the first
 * fault, so the caller gets a complete set of options or nothing. Options that are not given keep
 * the defaults of the struct.
 */
#include "ConsoleOptions.h"

namespace {

// The service answers tests and a local demo only: it never listens beyond this machine.
const QString loopbackHost = QStringLiteral("127.0.0.1");

// toLongLong clears ok for empty text, stray characters and numbers too large for 64 bits, so
// these fail like a negative value. max itself passes: with 65535, "65535" is accepted and "65536"
// gives nothing.
std::optional<qint64> wholeNumber(const QString& text, qint64 max) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0 || value > max) return std::nullopt;
    return value;
}

} // namespace

QString ConsoleOptions::usage() {
    return QStringLiteral("usage: tarnix-console [--port N] [--host 127.0.0.1] [--api-key KEY]... "
                          "[--app-archive PATH] [--public-url URL] [--code-ttl-ms N]");
}

std::optional<ConsoleOptions> ConsoleOptions::parse(const QStringList& arguments, QString& error) {
    ConsoleOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        // Tested before the name is looked at, so a lone last argument is reported as lacking a
        // value even if it is no known option.
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return std::nullopt;
        }
        const QString value = arguments[++i];
        if (name == QLatin1String("--port")) {
            const auto port = wholeNumber(value, 65535);
            if (!port) {
                error = QStringLiteral("--port must be a number from 0 to 65535");
                return std::nullopt;
            }
            options.port = int(*port);
        } else if (name == QLatin1String("--host")) {
            if (value != loopbackHost) {
                error = QStringLiteral("--host must be 127.0.0.1: the console listens on "
                                       "loopback only");
                return std::nullopt;
            }
        } else if (name == QLatin1String("--api-key")) {
            if (value.isEmpty()) {
                error = QStringLiteral("--api-key must not be empty");
                return std::nullopt;
            }
            // Repeating this option adds a key, while a repeated --port replaces the earlier one.
            options.apiKeys.append(value);
        } else if (name == QLatin1String("--app-archive")) {
            options.appArchive = value;
        } else if (name == QLatin1String("--public-url")) {
            options.publicUrl = value;
            // Paths are appended to this URL, so all trailing slashes go, or links would contain a
            // double slash.
            while (options.publicUrl.endsWith(QLatin1Char('/')))
                options.publicUrl.chop(1);
        } else if (name == QLatin1String("--code-ttl-ms")) {
            // The limit is 24 * 3600 * 1000 = 86400000 ms, one day; 0 is accepted.
            const auto ttl = wholeNumber(value, qint64(24) * 3600 * 1000);
            if (!ttl) {
                error = QStringLiteral("--code-ttl-ms must be a number of milliseconds");
                return std::nullopt;
            }
            options.codeTtl = std::chrono::milliseconds(*ttl);
        } else {
            error = QStringLiteral("unknown option %1").arg(name);
            return std::nullopt;
        }
    }
    return options;
}
