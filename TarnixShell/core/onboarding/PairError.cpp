/*
 * Words a failed pairing twice: an untranslated line with the raw status and message for the log,
 * and a FailureReason for the owner.
 */
#include "core/onboarding/PairError.h"

#include <QCoreApplication>

QString PairError::description() const {
    switch (kind) {
    case Kind::pairFailed:
        // The message is empty when the command printed nothing besides the link, so the text then
        // ends after the status instead of with a bare colon.
        if (!message.isEmpty())
            return QStringLiteral("pairing command exited with status %1: %2")
                .arg(status)
                .arg(message);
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

FailureReason PairError::reason() const {
    const auto agentError = [](QString detail) {
        return FailureReason{FailureReason::Kind::agentError, std::move(detail), 0};
    };
    switch (kind) {
    case Kind::pairFailed:
        // Only this kind has command output to classify, so it leaves the switch for
        // fromAgentOutput; the other kinds return a fixed or system-given detail.
        break;
    case Kind::binaryNotFound:
        return agentError(
            QCoreApplication::translate("PairError", "the agent program is not installed"));
    case Kind::noSession:
        return agentError(
            QCoreApplication::translate("PairError", "it finished without saving the session"));
    case Kind::launchFailed:
        return agentError(
            QCoreApplication::translate("PairError", "it could not be started (%1)").arg(message));
    }
    return FailureReason::fromAgentOutput(status, message);
}
