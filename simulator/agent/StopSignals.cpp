/*
 * Carries SIGINT and SIGTERM from the handler to the event loop through a socket pair. The pair is
 * global because a handler receives only the signal number, so one instance at a time may exist.
 */
#include "StopSignals.h"

#include <csignal>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
constexpr int stopSignals[] = {SIGINT, SIGTERM};

// Only write is called here, as a handler may use only async-signal-safe functions.
void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::drain);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : stopSignals)
        ::sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals() {
    // Default handling returns before the sockets close, so a late signal cannot write to a closed
    // descriptor.
    for (int number : stopSignals)
        std::signal(number, SIG_DFL);
    for (int& fd : signalPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void StopSignals::drain() {
    unsigned char byte = 0;
    // The socket does not block, so the loop ends once the waiting bytes are read.
    while (::read(signalPipe[0], &byte, 1) == 1)
        emit stopRequested(byte);
}
