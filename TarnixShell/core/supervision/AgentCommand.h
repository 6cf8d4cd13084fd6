#pragma once

#include "core/supervision/AgentCommandPolicy.h"

#include <chrono>
#include <optional>
#include <QByteArray>
#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of an agent command, started without blocking the event loop. The command runs in a
// process group of its own with no standard input. At its deadline the group gets SIGTERM,
// and SIGKILL after a grace if the command still runs; what it started is killed once it has
// gone. Only the end of its output is kept, up to a cap. At most one command of a kind runs
// at a time: another of the same kind is skipped, not queued. Main thread only.
class AgentCommand {
public:
    struct Request {
        QString program;
        QStringList arguments;
        // None: the application's own environment.
        std::optional<QProcessEnvironment> environment;
        // Standard error joins standard output; otherwise it is discarded.
        bool mergeStandardError = true;
        std::chrono::milliseconds timeout{0};
        // Output restarts the deadline: it limits silence, not the whole run.
        bool outputExtendsDeadline = false;
        std::chrono::milliseconds termGrace = AgentCommandPolicy().termGrace;
        qsizetype outputCap = AgentCommandPolicy().outputCap;
        // Commands of the same non-empty kind never overlap.
        QString kind;
    };

    struct Outcome {
        enum class Kind { finished, failedToStart, timedOut, skipped };
        Kind kind = Kind::finished;
        // Exit code of a normal exit, -1 for a crash.
        int status = -1;
        // The end of the output, whole lines within the cap.
        QByteArray output;
        // The launch error, for failedToStart.
        QString error;
    };

    static QCoro::Task<Outcome> run(Request request);

    // Whether a command of this kind is running.
    static bool running(const QString& kind);
    // Whether any command is running, its task not yet ended.
    static bool anyRunning();
    // Kills every command still running, and what each has started in its group. For quit,
    // where nothing can be awaited and nothing may be left behind.
    static void killAll();
};
