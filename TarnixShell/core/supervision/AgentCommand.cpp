#include "core/supervision/AgentCommand.h"

#include "core/base/ProcessGroup.h"
#include "core/supervision/OutputTail.h"
#include "platform/ProcessEnded.h"
#include "platform/SystemLog.h"

#include <csignal>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

namespace {

// Reaches the owner's alerts.
QString quitText() {
    return QCoreApplication::translate("AgentCommand", "the application quit");
}

struct Registry {
    QList<QPointer<QProcess>> processes;
    QSet<QString> kinds;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Holds the kind and the process in the registry for as long as the run's frame lives.
class Enrolment {
public:
    Enrolment(QString kind, QProcess* process)
        : m_kind(std::move(kind))
        , m_process(process) {
        if (!m_kind.isEmpty()) registry().kinds.insert(m_kind);
        registry().processes.append(m_process);
    }
    // A skipped run returns before it enrols, so it cannot free the kind of the run that blocked
    // it.
    ~Enrolment() {
        if (!m_kind.isEmpty()) registry().kinds.remove(m_kind);
        registry().processes.removeAll(m_process);
    }
    Enrolment(const Enrolment&) = delete;
    Enrolment& operator=(const Enrolment&) = delete;

private:
    QString m_kind;
    QPointer<QProcess> m_process;
};

void configure(QProcess& process, const AgentCommand::Request& request) {
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    if (request.environment) process.setProcessEnvironment(*request.environment);
    if (request.mergeStandardError)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
        process.setStandardErrorFile(QProcess::nullDevice());
    // A command in a background group that read the terminal would stop there.
    process.setStandardInputFile(QProcess::nullDevice());
    ProcessGroup::lead(process);
}

} // namespace

QCoro::Task<AgentCommand::Outcome> AgentCommand::run(Request request) {
    using Kind = Outcome::Kind;
    if (running(request.kind)) {
        SystemLog::warning("tarnix: %@ is still running; skipped another", request.kind);
        co_return Outcome{Kind::skipped, -1, {}, {}};
    }
    const QString command = request.arguments.join(u' ');
    // Declared before the process, so that they outlive every signal it may still send.
    OutputTail output(request.outputCap);
    bool timedOut = false;
    // Owned by the application rather than by this frame: after quit the loop never turns
    // again, and the frame then ends only when the process goes with the application object.
    const QPointer<QProcess> process = new QProcess(QCoreApplication::instance());
    const auto release = qScopeGuard([&process] { delete process.data(); });
    configure(*process, request);
    const Enrolment enrolment(request.kind, process);
    QProcess* const child = process;

    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, child, [&] {
        timedOut = true;
        SystemLog::error("tarnix: %@ gave no answer within %d ms; sent SIGTERM", command,
                         static_cast<qint64>(request.timeout.count()));
        ProcessGroup::signal(child, SIGTERM);
        grace.start(request.termGrace);
    });
    QObject::connect(&grace, &QTimer::timeout, child, [&] {
        SystemLog::error("tarnix: %@ still ran %d ms after SIGTERM; killed it", command,
                         static_cast<qint64>(request.termGrace.count()));
        ProcessGroup::kill(child);
    });
    QObject::connect(child, &QProcess::readyReadStandardOutput, child, [&] {
        output.append(child->read(child->bytesAvailable()));
        if (request.outputExtendsDeadline && !timedOut) deadline.start(request.timeout);
    });
    deadline.start(request.timeout);
    child->start();
    const qint64 group = child->processId();
    co_await ProcessEnded{child};
    deadline.stop();
    grace.stop();
    // What a command ended by its deadline started must not outlive it.
    if (timedOut) ProcessGroup::killLeftovers(group);
    if (!process) co_return Outcome{Kind::failedToStart, -1, {}, quitText()};

    if (process->error() == QProcess::FailedToStart)
        co_return Outcome{Kind::failedToStart, -1, {}, process->errorString()};
    output.append(process->readAllStandardOutput());
    QByteArray kept = output.take();
    if (output.dropped() > 0)
        SystemLog::warning("tarnix: %@ printed %d bytes, over the cap of %d; kept the last %d",
                           command, output.received(), static_cast<qint64>(request.outputCap),
                           static_cast<qint64>(kept.size()));
    if (timedOut) co_return Outcome{Kind::timedOut, -1, std::move(kept), {}};
    const int status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    co_return Outcome{Kind::finished, status, std::move(kept), {}};
}

bool AgentCommand::running(const QString& kind) {
    // An empty kind never counts as running, so commands without one may overlap.
    return !kind.isEmpty() && registry().kinds.contains(kind);
}

bool AgentCommand::anyRunning() {
    return !registry().processes.isEmpty();
}

void AgentCommand::killAll() {
    for (const QPointer<QProcess>& process : registry().processes)
        ProcessGroup::kill(process);
}
