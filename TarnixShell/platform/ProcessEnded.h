#pragma once

#include <coroutine>
#include <memory>
#include <QProcess>
#include <utility>

// Awaits the end of a started process: it exited, or it was deleted with its owner (at quit),
// which kills it but never emits finished and would otherwise leave the task suspended for ever.
// After resuming, a QPointer to the process tells the two apart.
struct ProcessEnded {
    QProcess* process;

    bool await_ready() const { return process->state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> waiting) const {
        auto resumed = std::make_shared<bool>(false);
        const auto resume = [waiting, resumed] {
            if (std::exchange(*resumed, true)) return;
            waiting.resume();
        };
        QObject::connect(process, &QProcess::finished, process, resume);
        QObject::connect(process, &QObject::destroyed, resume);
    }
    void await_resume() const {}
};
