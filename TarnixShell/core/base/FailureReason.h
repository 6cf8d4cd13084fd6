#pragma once

#include <QString>

// Why an owner's action did not go through, in words: the console could not be reached, the
// console refused, or the agent itself failed. Read from what the agent printed and its exit
// status; the last line it printed is kept as the detail.
struct FailureReason {
    enum class Kind { offline, consoleRefused, agentError };
    Kind kind = Kind::agentError;
    QString detail;
    int status = 0;

    static FailureReason fromAgentOutput(int status, const QString& output);
    // One whole sentence for the owner, with the detail where it says more.
    QString sentence() const;
    // A few words for where a line has little room: "offline", "the console refused".
    QString label() const;

    friend bool operator==(const FailureReason&, const FailureReason&) = default;
};
