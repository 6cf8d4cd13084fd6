#pragma once

#include "platform/ProcessTable.h"

#include <chrono>
#include <QCoroTask>
#include <QString>
#include <sys/types.h>

// Ends agents that nobody supervises any more, such as one left by an earlier run. Only a
// process proven to be this installation's agent serving this home is ever signalled: text in
// a command line proves nothing, since anyone's `less` or `grep` may hold the same words.
class StrayAgentReaper {
public:
    // What our own agent looks like.
    struct Identity {
        uid_t owner = 0;
        // The agent binary we would launch, with its links resolved.
        QString executable;
        QString home;
    };

    struct Timing {
        // Between SIGTERM and SIGKILL, and how often it looks whether they have gone.
        std::chrono::milliseconds grace{500};
        std::chrono::milliseconds poll{50};
    };

    // Ours for the binary path we would launch and this home, for the current user.
    static Identity identity(const QString& binary, const QString& home);

    static bool isStray(const ProcessTable::Entry& process, const Identity& ours);

    // SIGTERM to every stray, SIGKILL to those still there after the grace; suspends, never
    // blocks, while waiting.
    static QCoro::Task<> reap(Identity ours, Timing timing);
};
