#pragma once

#include "core/base/FailureReason.h"

#include <QString>

// Why a sign-in did not produce a session. `description()` is for the log, `reason()` for the
// owner.
struct PairError {
    enum class Kind {
        pairFailed,     // the pairing command exited with a status other than 0
        binaryNotFound, // no agent executable
        noSession,      // exit 0, but no decodable session file afterwards
        launchFailed,   // the pairing command could not be started
    };

    Kind kind = Kind::pairFailed;
    int status = 0; // pairFailed only
    // launchFailed: the system's reason; pairFailed: the last line the command printed.
    QString message;

    static PairError pairFailed(int status, QString lastLine = {}) {
        return {Kind::pairFailed, status, std::move(lastLine)};
    }
    static PairError binaryNotFound() { return {Kind::binaryNotFound, 0, {}}; }
    static PairError noSession() { return {Kind::noSession, 0, {}}; }
    static PairError launchFailed(QString message) {
        return {Kind::launchFailed, 0, std::move(message)};
    }

    QString description() const;
    // Why, in the owner's words: offline, the console refused, or the agent failed.
    FailureReason reason() const;

    friend bool operator==(const PairError&, const PairError&) = default;
};
