#pragma once

#include <chrono>

// Every fixed duration of the agent's supervision, with its real value. Tests build one with
// short values.
struct RestartPolicy {
    // Restart delay before doubling, and again after a healthy run.
    std::chrono::milliseconds initialBackoff{2000};
    std::chrono::milliseconds maxBackoff{60000};
    // A child that ran at least this long before exiting did not crash.
    std::chrono::milliseconds healthyRun{10000};
    // Grace after SIGINT in the asynchronous stop, and how often it looks.
    std::chrono::milliseconds stopGrace{5000};
    std::chrono::milliseconds stopPoll{100};
    // Grace after SIGINT when the application quits.
    std::chrono::milliseconds syncStopGrace{3000};
    // Between SIGTERM and SIGKILL for a stray agent.
    std::chrono::milliseconds reapGrace{500};
    // Bounds the blocking runs of pgrep and the wait for a child's exec.
    std::chrono::milliseconds toolTimeout{10000};
    // Quick exits in a row from which the crash loop is reported.
    int crashLoopThreshold = 3;
};
