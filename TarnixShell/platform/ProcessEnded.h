#pragma once

#include <coroutine>
#include <memory>
#include <QProcess>
#include <QTimer>
#include <utility>

// Awaits the end of a started process: it exited, it failed to start, or it was deleted with
// its owner (at quit), which kills it but never emits finished and would otherwise leave the
// task suspended for ever. An exit resumes from the event loop, so the process is never deleted
// inside its own signal; a deletion resumes at once, since no loop may turn afterwards. After
// resuming, a QPointer to the process tells an exit from a deletion.
struct ProcessEnded {
    QProcess* process;

    bool await_ready() const { return process->state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> waiting) const {
        enum class Stage { waiting, queued, resumed };
        auto stage = std::make_shared<Stage>(Stage::waiting);
        const auto resumeLater = [waiting, stage] {
            if (*stage != Stage::waiting) return;
            *stage = Stage::queued;
            QTimer::singleShot(0, [waiting, stage] {
                if (std::exchange(*stage, Stage::resumed) == Stage::queued) waiting.resume();
            });
        };
        QObject::connect(process, &QProcess::finished, process, resumeLater);
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [resumeLater](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart) resumeLater();
                         });
        // Also when an exit is still queued: the deletion may be the last thing the loop does.
        QObject::connect(process, &QObject::destroyed, [waiting, stage] {
            if (std::exchange(*stage, Stage::resumed) != Stage::resumed) waiting.resume();
        });
    }
    void await_resume() const {}
};
