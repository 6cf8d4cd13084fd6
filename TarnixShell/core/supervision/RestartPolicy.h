#pragma once

#include <chrono>

// Every fixed duration of the agent's supervision, with its real value. Tests build one with
// short values.
struct RestartPolicy {
    // Restart delay before doubling, and again after a healthy run.
    std::chrono::milliseconds initialBackoff{2000};
    std::chrono::milliseconds maxBackoff{60000};
    // A child that ran at least this long before exiting did not crash; one that has run this
    // long ends a crash loop.
    std::chrono::milliseconds healthyRun{10000};
    // Grace after SIGINT in the asynchronous stop, then after SIGTERM before SIGKILL, and how
    // often it looks.
    std::chrono::milliseconds stopGrace{5000};
    std::chrono::milliseconds stopTermGrace{2000};
    std::chrono::milliseconds stopPoll{100};
    // When the application quits: grace after SIGINT, then after SIGTERM for the agent's
    // handler to finish, then the wait for SIGKILL to take.
    std::chrono::milliseconds syncStopGrace{3000};
    std::chrono::milliseconds quitTermGrace{2000};
    std::chrono::milliseconds killWait{1000};
    // Between SIGTERM and SIGKILL for a stray agent, and how often it looks.
    std::chrono::milliseconds reapGrace{500};
    std::chrono::milliseconds reapPoll{50};
    // Bounds the wait for a child's exec.
    std::chrono::milliseconds toolTimeout{10000};
    // Quick exits in a row from which the crash loop is reported.
    int crashLoopThreshold = 3;
};
