#pragma once

#include <QString>

// What a command came to: the text for the owner and the exit status a script tests. The
// statuses are fixed for scripts: 0 done, 1 failed, 2 usage, 3 not signed in, 4 no running copy
// where the command needs one.
struct CommandOutcome {
    static constexpr int done = 0;
    static constexpr int failed = 1;
    static constexpr int usage = 2;
    static constexpr int notSignedIn = 3;
    static constexpr int noRunningCopy = 4;

    int exitStatus = done;
    QString text;

    bool operator==(const CommandOutcome&) const = default;
};
