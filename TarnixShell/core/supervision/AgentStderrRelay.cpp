/*
 * Gives a child process a pipe as its standard error and copies what arrives to the system log and
 * the log file. attach() comes before the start and childStarted() after it; then the notifier
 * causes one read per wake-up, while drain() reads until nothing is waiting. Both go through
 * relayOneRead() and share its buffer and decoder.
 */
#include "core/supervision/AgentStderrRelay.h"

#include "core/supervision/AgentStderrLog.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <fcntl.h>
#include <QProcess>
#include <QSocketNotifier>
#include <unistd.h>

AgentStderrRelay* AgentStderrRelay::attach(QProcess& process, AgentStderrLog& log) {
    int ends[2];
    // The read end must not block: drain() would otherwise hang on an empty pipe that some process
    // still holds open for writing.
    if (::pipe2(ends, O_CLOEXEC) != 0 || ::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
        SystemLog::warning("tarnix: no pipe for the agent's standard error (errno %d)", errno);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        return nullptr;
    }
    return new AgentStderrRelay(process, log, ends[0], ends[1]);
}

AgentStderrRelay::AgentStderrRelay(QProcess& process, AgentStderrLog& log, int readEnd,
                                   int writeEnd)
    : QObject(&process)
    , m_log(log)
    , m_readEnd(readEnd)
    , m_writeEnd(writeEnd)
    , m_notifier(new QSocketNotifier(readEnd, QSocketNotifier::Read, this)) {
    // QProcess opens no pipe of its own; dup2 in the child clears close-on-exec.
    process.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child after QProcess has set up the null device, which the pipe then replaces.
    process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDERR_FILENO); });
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { relayOneRead(); });
}

AgentStderrRelay::~AgentStderrRelay() {
    childStarted();
    closeReadEnd();
}

void AgentStderrRelay::childStarted() {
    // While this copy stays open, read() cannot report the end of the stream.
    if (m_writeEnd >= 0) ::close(m_writeEnd);
    m_writeEnd = -1;
}

void AgentStderrRelay::drain() {
    while (relayOneRead()) {
    }
}

bool AgentStderrRelay::relayOneRead() {
    if (m_readEnd < 0) return false;
    m_buffer.resize(chunkSize);
    const ssize_t count = ::read(m_readEnd, m_buffer.data(), static_cast<size_t>(chunkSize));
    // An interrupted read returns true so that drain() tries again.
    if (count < 0 && errno == EINTR) return true;
    if (count < 0 && errno == EAGAIN) return false;
    if (count <= 0) {
        closeReadEnd();
        return false;
    }
    m_buffer.truncate(count);
    const auto bytes = m_decoder.complete(m_buffer);
    if (bytes && !bytes->isEmpty()) {
        SystemLog::relay("tarnix agent: ", *bytes);
        m_log.append(*bytes);
    }
    return true;
}

void AgentStderrRelay::closeReadEnd() {
    if (m_readEnd < 0) return;
    // Disabled before the close, as the descriptor's number may be reused at once.
    m_notifier->setEnabled(false);
    ::close(m_readEnd);
    m_readEnd = -1;
}
