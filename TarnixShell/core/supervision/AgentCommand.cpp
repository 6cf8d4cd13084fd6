#include "core/supervision/AgentCommand.h"

#include "core/base/ProcessGroup.h"
#include "platform/ProcessEnded.h"
#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

namespace {

const QString quitText = QStringLiteral("the application quit");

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
    // Owned by the application rather than by this frame: after quit the loop never turns
    // again, and the frame then ends only when the process goes with the application object.
    const QPointer<QProcess> process = new QProcess(QCoreApplication::instance());
    const auto release = qScopeGuard([&process] { delete process.data(); });
    configure(*process, request);
    const Enrolment enrolment(request.kind, process);

    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, process, [&timedOut, process] {
        timedOut = true;
        ProcessGroup::kill(process);
    });
    deadline.start(request.timeout);
    process->start();
    co_await ProcessEnded{process};
    if (!process) co_return Outcome{Kind::failedToStart, -1, {}, quitText};
    deadline.stop();

    if (process->error() == QProcess::FailedToStart)
        co_return Outcome{Kind::failedToStart, -1, {}, process->errorString()};
    const QByteArray output = process->readAllStandardOutput();
    if (timedOut) {
        SystemLog::error("tarnix: %@ gave no answer within %d ms; killed it",
                         request.arguments.join(u' '),
                         static_cast<qint64>(request.timeout.count()));
        co_return Outcome{Kind::timedOut, -1, output, {}};
    }
    const int status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    co_return Outcome{Kind::finished, status, output, {}};
}

bool AgentCommand::running(const QString& kind) {
    return !kind.isEmpty() && registry().kinds.contains(kind);
}

void AgentCommand::killAll() {
    for (const QPointer<QProcess>& process : registry().processes)
        ProcessGroup::kill(process);
}
