/*
 * Turns a pairing failure into one line for the log; status and message go in only for the kinds
 * that carry them, and an unlisted kind gives an empty string.
 */
#include "core/onboarding/PairError.h"

QString PairError::description() const {
    switch (kind) {
    case Kind::pairFailed:
        return QStringLiteral("pairing command exited with status %1").arg(status);
    case Kind::binaryNotFound:
        return QStringLiteral("agent executable not found");
    case Kind::noSession:
        return QStringLiteral("no session file after pairing");
    case Kind::launchFailed:
        return QStringLiteral("could not start the pairing command: %1").arg(message);
    }
    return {};
}
