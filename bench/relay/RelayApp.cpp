// The application's side of the relay: the agent supervisor in child mode, in a private home,
// with TARNIX_PROVIDER_BIN naming the generating child. Standard error goes to the supervisor's
// log; standard output goes to an onLine consumer that counts what it is handed and notes the
// wall-clock time (ns since the epoch) in --done-file once --bytes have arrived. --log-cap sets
// the size at which the log rotates, to tell what rotating costs.
#include "core/supervision/AgentSupervisor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QString>

namespace {

long long nowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

void usePrivateHome(const QByteArray& home) {
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
}

} // namespace

int main(int argc, char** argv) {
    long long total = 100LL << 20;
    QByteArray home;
    QByteArray agent;
    QByteArray doneFile;
    AgentSupervisor::Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray flag = argv[i];
        if (flag == "--bytes")
            total = std::atoll(argv[i + 1]);
        else if (flag == "--home")
            home = argv[i + 1];
        else if (flag == "--agent")
            agent = argv[i + 1];
        else if (flag == "--done-file")
            doneFile = argv[i + 1];
        else if (flag == "--log-cap")
            options.stderrLogCap = std::atoll(argv[i + 1]);
    }
    if (home.isEmpty() || agent.isEmpty()) return 2;
    usePrivateHome(home);
    qputenv("TARNIX_PROVIDER_BIN", agent);

    QCoreApplication app(argc, argv);
    AgentSupervisor supervisor(options);
    long long delivered = 0;
    supervisor.onLine = [&](const QString& chunk) {
        delivered += chunk.size();
        if (delivered < total || doneFile.isEmpty()) return;
        if (FILE* f = std::fopen(doneFile.constData(), "w")) {
            std::fprintf(f, "%lld\n", nowNs());
            std::fclose(f);
        }
        doneFile.clear();
    };
    supervisor.start();
    return app.exec();
}
