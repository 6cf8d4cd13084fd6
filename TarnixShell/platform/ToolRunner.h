#pragma once

#include <chrono>
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

class QObject;

// Runs a short external tool by absolute path and argument vector, never through a shell. A
// tool that hangs is killed after the timeout, so every run stays bounded; the run suspends, so
// the event loop keeps turning meanwhile.
class ToolRunner {
public:
    enum class Output {
        Merged,     // standard output and error captured together
        StdoutOnly, // standard output captured, standard error discarded
        Discarded,  // both thrown away
        Forwarded,  // both go where the application's own go
    };

    struct Result {
        bool launched = false;
        bool timedOut = false;  // killed at the timeout
        bool abandoned = false; // killed because its owner went away
        int status = -1;
        QByteArray output;
        QString error; // why the tool could not be launched
        // Launched and exited by itself: only then do status and output say anything.
        bool completed() const { return launched && !timedOut; }
    };

    static constexpr std::chrono::milliseconds defaultTimeout{30000};
    // How long a killed tool may take to be reaped before the run gives up waiting for it.
    static constexpr std::chrono::milliseconds killGrace{2000};

    // With an owner, the run ends when the owner is destroyed: the tool is killed and the
    // awaiting coroutines finish at once, so nothing is left suspended when the application
    // tears down.
    static QCoro::Task<Result> runAsync(QString program, QStringList arguments, Output output,
                                        std::chrono::milliseconds timeout = defaultTimeout,
                                        const QObject* owner = nullptr);
};
