/*
 * Builds a shell script from a short header, which sets base to the quoted address, and a fixed
 * body that uses it. The body checks HOME before making paths from it, and deregisters on request
 * before deleting, because the key is read from the folder that is deleted. A failed
 * deregistration is reported but does not stop the removal.
 */
#include "UninstallScript.h"

// Nothing can be escaped inside single quotes, so each quote closes the word, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
QString UninstallScript::shellQuote(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString UninstallScript::text(const QString& baseUrl) {
    // The key is handed to curl on its standard input, never on the command line where other
    // users could read it; only key characters the console issues are accepted.
    static const QString body = QStringLiteral(R"SH(
if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
    echo "tarnix uninstall: HOME is not a folder; nothing removed" >&2
    exit 1
fi

if [ "${TARNIX_UNPAIR:-}" = "1" ]; then
    session="$HOME/.tarnix/session.json"
    key=""
    if [ -f "$session" ]; then
        key=$(sed -n 's/.*"apiKey"[[:space:]]*:[[:space:]]*"\([^"]*\)".*/\1/p' "$session" | head -n 1)
    fi
    case "$key" in
        *[!A-Za-z0-9._~-]*) key="" ;;
    esac
    if [ -z "$key" ]; then
        echo "tarnix uninstall: no session key; this machine stays registered"
    elif command -v curl >/dev/null 2>&1; then
        if printf 'header = "Authorization: Bearer %s"\n' "$key" |
            curl -fsS --data '' -K - "$base/api/agent/deregister" >/dev/null; then
            echo "tarnix uninstall: machine deregistered"
        else
            echo "tarnix uninstall: deregistering failed" >&2
        fi
    else
        echo "tarnix uninstall: curl is missing; this machine stays registered" >&2
    fi
fi

unit="$HOME/.config/systemd/user/dev.tarnix.provider.service"
rm -rf -- "$HOME/.tarnix" "$HOME/.local/bin/tarnix" "$unit" "$unit.d"
echo "tarnix uninstall: provider removed"
)SH");
    // The raw string of the body starts with a line break, which ends the base= line after the
    // quoted address.
    return QStringLiteral("#!/bin/sh\n# Removes the provider agent, its state and its user unit.\n"
                          "set -u\nbase=") +
           shellQuote(baseUrl) + body;
}
