#pragma once

#include "core/supervision/AgentSupervisor.h"
#include "platform/Paths.h"
#include "TempHome.h"

#include <chrono>
#include <ostream>
#include <QFile>
#include <QStringList>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A private home with a stand-in agent and stand-in tools, so that no test of the models ever
// signals or starts anything real. The stand-in agent appends every call to ~/calls; `agent
// serve` also appends its TARNIX_INFERENCE_MODELS and TARNIX_MODEL_SCHEDULES to ~/serves and
// waits to be stopped; `agent models VERB` prints ~/VERB.out on standard output and ~/VERB.err
// on standard error and exits with ~/VERB.status.
struct ModelsHome : TempHome {
    ModelsHome() {
        ToolPaths tools;
        tools.systemctl = script(QStringLiteral("tools/systemctl"), "exit 0\n");
        Paths::setTools(tools);
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(script("bin/tarnix", standInAgent)));
    }

    void answer(const char* verb, const QByteArray& out, int status = 0) const {
        write(QStringLiteral("%1.out").arg(verb), out);
        write(QStringLiteral("%1.status").arg(verb), QByteArray::number(status));
    }
    QStringList calls() const { return lines("calls"); }
    QStringList serves() const { return lines("serves"); }
    void installService() const {
        write(QStringLiteral(".config/systemd/user/dev.tarnix.provider.service"), "[Service]\n");
    }

    // A supervisor that stops its stand-in agent quickly.
    static AgentSupervisor::Options fastSupervision() {
        using namespace std::chrono_literals;
        AgentSupervisor::Options options;
        options.policy.stopGrace = 2s;
        options.policy.stopPoll = 10ms;
        options.policy.reapGrace = 10ms;
        return options;
    }

private:
    QStringList lines(const char* name) const {
        return QString::fromUtf8(read(QString::fromLatin1(name))).split('\n', Qt::SkipEmptyParts);
    }

    static inline const QByteArray standInAgent = R"sh(printf '%s\n' "$*" >> "$HOME/calls"
if [ "$2" = serve ]; then
    echo "models=$TARNIX_INFERENCE_MODELS schedules=$TARNIX_MODEL_SCHEDULES" >> "$HOME/serves"
    exec sleep 30
fi
verb="$3"
[ -f "$HOME/$verb.out" ] && cat "$HOME/$verb.out"
[ -f "$HOME/$verb.err" ] && cat "$HOME/$verb.err" >&2
exit "$(cat "$HOME/$verb.status" 2>/dev/null || echo 0)"
)sh";
};
