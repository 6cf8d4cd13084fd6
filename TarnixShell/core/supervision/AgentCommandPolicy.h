#pragma once

#include <chrono>
#include <QString>
#include <QStringList>

// How long each agent command may run, how it is ended and how much of its output is kept,
// with the real values. Tests build one with short values.
struct AgentCommandPolicy {
    // The status requests: the serve-switch check comes every 30 s and the wizard lists the
    // models every 3 s (skipped while one runs), so each is over well before the next poll.
    std::chrono::milliseconds active{10000};
    std::chrono::milliseconds modelsList{10000};
    std::chrono::milliseconds pauseResume{30000};
    std::chrono::milliseconds modelsRemove{60000};
    // An add may download the model before it reports: this much silence ends it, and each
    // piece of progress it prints starts the wait afresh.
    std::chrono::milliseconds modelsAdd{300000};
    std::chrono::milliseconds other{60000};
    // A command past its time gets SIGTERM, and SIGKILL if it is still running after this.
    std::chrono::milliseconds termGrace{2000};
    // The most of a command's output that is kept (its end).
    qsizetype outputCap = 1024 * 1024;

    std::chrono::milliseconds timeoutFor(const QStringList& arguments) const;
    // Whether the command's output shows progress that extends its time.
    static bool progressExtends(const QStringList& arguments);

    // The command without its operands ("agent models add"): runs of one kind never overlap.
    static QString kindOf(const QStringList& arguments);
};
