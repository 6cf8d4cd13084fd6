#include "ConsoleOptions.h"
#include "ConsoleServer.h"
#include "ConsoleState.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <QStringList>
#include <thread>

namespace {

// SIGINT and SIGTERM are taken by one waiting thread, so stopping the server never runs
// inside a signal handler. The mask is set before any worker thread starts and is inherited.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString error;
    const auto options = ConsoleOptions::parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "tarnix-console: %s\n%s\n", qPrintable(error),
                     qPrintable(ConsoleOptions::usage()));
        return 2;
    }

    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t stopSet = stopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);

    ConsoleState state(*options);
    ConsoleServer server(state, options->publicUrl);
    const auto port = server.bind(options->port);
    if (!port) {
        std::fprintf(stderr, "tarnix-console: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);

    std::thread waiter([&server, stopSet] {
        int received = 0;
        sigwait(&stopSet, &received);
        server.stop();
    });
    const bool served = server.run();
    // Wakes the waiting thread when the server ended on its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
}
