/*
 * Runs swtpm as a child process and publishes its address in an environment variable for as long
 * as the object lives. Starting picks a free port pair, launches the process and polls until the
 * command port accepts a connection, trying again with new ports on failure. Restart and clear
 * both go through stop and start, and differ only in whether the state folder is replaced in
 * between.
 */
#include "SoftwareTpm.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr const char* swtpmProgram = "/usr/bin/swtpm";
constexpr const char* tctiVariable = "TARNIX_ENCLAVE_TCTI";
constexpr int startAttempts = 5;
constexpr int readyTimeoutMs = 10000;

bool bindable(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

// The swtpm TCTI finds the control port right above the command port, so both must be free.
quint16 freePortPair() {
    for (;;) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        // Port 65535 is refused because 65536 would wrap to 0, which asks for any free port and so
        // would look bindable. The first probe still holds its port while the second is tried, and
        // both are released on return.
        if (port < 65535 && bindable(port + 1)) return port;
    }
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
}

} // namespace

SoftwareTpm::SoftwareTpm()
    : m_state(std::make_unique<QTemporaryDir>()) {
    // An optional keeps "unset" apart from "set but empty", so the destructor can restore either
    // exactly.
    m_savedTcti = qEnvironmentVariableIsSet(tctiVariable) ? std::optional(qgetenv(tctiVariable))
                                                          : std::nullopt;
    start();
}

SoftwareTpm::~SoftwareTpm() {
    stop();
    if (m_savedTcti)
        qputenv(tctiVariable, *m_savedTcti);
    else
        qunsetenv(tctiVariable);
}

bool SoftwareTpm::running() const {
    return m_process.state() == QProcess::Running;
}

QByteArray SoftwareTpm::tcti() const {
    return "swtpm:host=127.0.0.1,port=" + QByteArray::number(m_port);
}

void SoftwareTpm::start() {
    for (int attempt = 0; attempt < startAttempts && !running(); ++attempt) {
        // Another test may take a port between the probe and swtpm's bind, hence the retries.
        m_port = freePortPair();
        const quint16 control = m_port + 1;
        const QString state = m_state->path();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(swtpmProgram,
                        {"socket", "--tpm2", "--server",
                         QString("type=tcp,port=%1,bindaddr=127.0.0.1").arg(m_port), "--ctrl",
                         QString("type=tcp,port=%1,bindaddr=127.0.0.1").arg(control), "--tpmstate",
                         "dir=" + state, "--flags", "not-need-init,startup-clear"});
        if (!m_process.waitForStarted(readyTimeoutMs)) continue;
        const QDeadlineTimer deadline(readyTimeoutMs);
        // A started process is not yet a listening one, hence the polling. If swtpm exits, for
        // example because a port was taken, the loop ends at once and the next attempt begins.
        while (running() && !deadline.hasExpired() && !accepts(m_port))
            QThread::msleep(20);
        if (!running() || deadline.hasExpired()) stop();
    }
    // A failed assertion returns from here before the variable is changed.
    ASSERT_TRUE(running()) << "swtpm did not start";
    qputenv(tctiVariable, tcti());
}

void SoftwareTpm::stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void SoftwareTpm::restart() {
    stop();
    start();
}

void SoftwareTpm::clear() {
    stop();
    // Assigning the new folder deletes the old one, so swtpm must already be stopped.
    m_state = std::make_unique<QTemporaryDir>();
    start();
}
