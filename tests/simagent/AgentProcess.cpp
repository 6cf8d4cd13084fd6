/*
 * Runs the simulated agent as a child process with an environment built from nothing, and collects
 * its output and exit status. The output calls move what QProcess has buffered into m_out and
 * m_err, which only grow, so each call returns everything since the start. The waits poll through
 * waitUntil, and run chains start, waitForExit and the output calls for commands that end by
 * themselves.
 */
#include "AgentProcess.h"

#include "RunTask.h"

#include <csignal>
#include <QDir>

QString AgentProcess::executable() {
    return QStringLiteral(TARNIX_BUILD_DIR "/simulator/agent/tarnix");
}

AgentProcess::AgentProcess(QMap<QString, QString> environment) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QDir::homePath());
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    // Passed on only when set, so an agent built with sanitizers follows the same options as the
    // test run.
    for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(inherited))
            env.insert(QString::fromLatin1(inherited), qEnvironmentVariable(inherited));
    }
    // Comes last, so a test's own value replaces a HOME, PATH or sanitizer option set above.
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    m_process.setProcessEnvironment(env);
    m_process.setProgram(executable());
}

AgentProcess::~AgentProcess() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool AgentProcess::start(const QStringList& arguments) {
    m_process.setArguments(arguments);
    m_process.start();
    return m_process.waitForStarted(5000);
}

QByteArray AgentProcess::out() {
    m_out += m_process.readAllStandardOutput();
    return m_out;
}

QByteArray AgentProcess::err() {
    m_err += m_process.readAllStandardError();
    return m_err;
}

// Searches the collected output, so text that arrives split over two reads is still found.
bool AgentProcess::waitForOutput(const QByteArray& text, std::chrono::milliseconds deadline) {
    return waitUntil([&] { return out().contains(text); }, deadline);
}

void AgentProcess::signal(int number) {
    ::kill(static_cast<pid_t>(m_process.processId()), number);
}

int AgentProcess::waitForExit(std::chrono::milliseconds deadline) {
    const bool exited =
        waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, deadline);
    // Moves the last buffered output into m_out and m_err, also when the deadline passed or the
    // agent crashed.
    out();
    err();
    if (!exited || m_process.exitStatus() != QProcess::NormalExit) return -1;
    return m_process.exitCode();
}

AgentProcess::Result AgentProcess::run(const QStringList& arguments,
                                       QMap<QString, QString> environment) {
    AgentProcess agent(std::move(environment));
    Result result;
    // A failed start returns the default Result: status -1 and no output.
    if (!agent.start(arguments)) return result;
    result.status = agent.waitForExit(std::chrono::seconds(30));
    result.out = agent.out();
    result.err = agent.err();
    return result;
}
