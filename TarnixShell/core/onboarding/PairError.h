#pragma once

#include <QString>

// Why a sign-in did not produce a session. Carries no owner-facing text: the wizard shows its
// own; `description()` is for the log.
struct PairError {
    enum class Kind {
        pairFailed,     // the pairing command exited with a status other than 0
        binaryNotFound, // no agent executable
        noSession,      // exit 0, but no decodable session file afterwards
        launchFailed,   // the pairing command could not be started
    };

    Kind kind = Kind::pairFailed;
    int status = 0;  // pairFailed only
    QString message; // launchFailed only: the system's reason

    static PairError pairFailed(int status) { return {Kind::pairFailed, status, {}}; }
    static PairError binaryNotFound() { return {Kind::binaryNotFound, 0, {}}; }
    static PairError noSession() { return {Kind::noSession, 0, {}}; }
    static PairError launchFailed(QString message) {
        return {Kind::launchFailed, 0, std::move(message)};
    }

    QString description() const;

    friend bool operator==(const PairError&, const PairError&) = default;
};
