#include "platform/ToolRunner.h"

#include <coroutine>
#include <memory>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {

void configure(QProcess& process, ToolRunner::Output output) {
    switch (output) {
    case ToolRunner::Output::Merged:
        process.setProcessChannelMode(QProcess::MergedChannels);
        break;
    case ToolRunner::Output::StdoutOnly:
        process.setStandardErrorFile(QProcess::nullDevice());
        break;
    case ToolRunner::Output::Discarded:
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        break;
    case ToolRunner::Output::Forwarded:
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        break;
    }
    process.setStandardInputFile(QProcess::nullDevice());
}

bool captures(ToolRunner::Output output) {
    return output == ToolRunner::Output::Merged || output == ToolRunner::Output::StdoutOnly;
}

// Resumes once the process has exited, failed to start, or the time is up, whichever comes
// first. The resumption is queued, so the process is never deleted inside its own signal;
// qCoro's start() would wait out the whole timeout on a failed start. The owner's
// destruction resumes at once, since no event loop may turn afterwards.
class ProcessEnd {
public:
    ProcessEnd(QProcess& process, std::chrono::milliseconds timeout, const QObject* owner)
        : m_process(process)
        , m_timeout(timeout)
        , m_owner(owner) {}

    bool await_ready() const noexcept { return m_process.state() == QProcess::NotRunning; }

    void await_suspend(std::coroutine_handle<> handle) {
        auto timedOut = m_timedOut;
        // One flag for every path: a queued resumption must never follow a direct one.
        auto fired = std::make_shared<bool>(false);
        auto resumeOnce = [handle, fired] {
            if (*fired) return;
            *fired = true;
            QTimer::singleShot(0, [handle] { handle.resume(); });
        };
        QObject::connect(&m_process, &QProcess::finished, &m_process, resumeOnce);
        QObject::connect(&m_process, &QProcess::errorOccurred, &m_process,
                         [resumeOnce](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart) resumeOnce();
                         });
        QTimer::singleShot(m_timeout, &m_process, [resumeOnce, timedOut] {
            *timedOut = true;
            resumeOnce();
        });
        if (m_owner) {
            QObject::connect(m_owner, &QObject::destroyed, &m_process, [handle, fired] {
                if (*fired) return;
                *fired = true;
                handle.resume();
            });
        }
    }

    // True when the time ran out first.
    bool await_resume() const noexcept { return *m_timedOut; }

private:
    QProcess& m_process;
    std::chrono::milliseconds m_timeout;
    const QObject* m_owner;
    std::shared_ptr<bool> m_timedOut = std::make_shared<bool>(false);
};

} // namespace

QCoro::Task<ToolRunner::Result> ToolRunner::runAsync(QString program, QStringList arguments,
                                                     Output output,
                                                     std::chrono::milliseconds timeout,
                                                     const QObject* owner) {
    const auto process = std::make_unique<QProcess>();
    const QPointer<const QObject> ownerAlive(owner);
    configure(*process, output);
    process->start(program, arguments);
    Result result;
    result.timedOut = co_await ProcessEnd(*process, timeout, owner);
    if (owner && !ownerAlive) {
        // Reaping a killed tool takes moments; waiting for it here keeps Qt from warning.
        process->kill();
        process->waitForFinished(static_cast<int>(killGrace.count()));
        result.timedOut = false;
        result.abandoned = true;
        co_return result;
    }
    if (result.timedOut) {
        process->kill();
        co_await ProcessEnd(*process, killGrace, nullptr);
    }
    if (process->error() == QProcess::FailedToStart) {
        result.timedOut = false;
        result.error = process->errorString();
        co_return result;
    }
    result.launched = true;
    if (result.timedOut) co_return result;
    if (captures(output)) result.output = process->readAllStandardOutput();
    result.status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    co_return result;
}
