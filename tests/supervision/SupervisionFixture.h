#pragma once

#include "core/supervision/AgentSupervisor.h"
#include "ManualClock.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "RunTask.h"
#include "TempHome.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <QFile>
#include <QStringList>

using namespace std::chrono_literals;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A private home and captured log lines. Only an agent serving this private home can count as a
// stray, so no test ever signals an agent that another program on this machine runs.
class SupervisionFixture : public ::testing::Test {
protected:
    SupervisionFixture() {
        SystemLog::setSink([this](const QString& line) { log.append(line); });
        ToolPaths tools;
        tools.systemctl = home.file(QStringLiteral("tools/missing-systemctl"));
        tools.launchctl = home.file(QStringLiteral("tools/missing-launchctl"));
        tools.plistBuddy = home.file(QStringLiteral("tools/missing-PlistBuddy"));
        Paths::setTools(tools);
    }
    ~SupervisionFixture() override { SystemLog::setSink({}); }

    // A fake agent: records its pid on each launch, then runs the body.
    QString agent(const QByteArray& body) {
        const QString path =
            home.script(QStringLiteral("agent/tarnix"), "echo $$ >> \"$HOME/launches\"\n" + body);
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(path));
        return path;
    }

    QStringList launches() const {
        return QString::fromUtf8(home.read(QStringLiteral("launches")))
            .split(u'\n', Qt::SkipEmptyParts);
    }

    qint64 lastPid() const { return launches().isEmpty() ? 0 : launches().last().toLongLong(); }

    QStringList linesStartingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& line : log)
            if (line.startsWith(prefix)) found.append(line);
        return found;
    }

    static RestartPolicy fastPolicy() {
        RestartPolicy policy;
        policy.initialBackoff = 20ms;
        policy.maxBackoff = 600ms;
        policy.stopGrace = 300ms;
        policy.stopPoll = 10ms;
        policy.syncStopGrace = 300ms;
        policy.reapGrace = 100ms;
        return policy;
    }

    AgentSupervisor::Options fastOptions() {
        AgentSupervisor::Options options;
        options.policy = fastPolicy();
        options.clock = &clock;
        return options;
    }

    // Runs the event loop for a while, for checks that something does not happen.
    static void settle(std::chrono::milliseconds span) {
        waitUntil([] { return false; }, span);
    }

    static bool gone(qint64 pid) {
        return waitUntil([pid] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 5s);
    }

    TempHome home;
    ManualClock clock;
    QStringList log;
};
