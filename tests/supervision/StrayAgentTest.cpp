#include "SupervisionFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>
#include <unistd.h>

class StrayAgentTest : public SupervisionFixture {
protected:
    void usePgrep(const QByteArray& body) {
        ToolPaths tools = Paths::tools();
        tools.pgrep =
            home.script("tools/pgrep", "printf '%s\\n' \"$@\" > \"$HOME/pgrep-args\"\n" + body);
        Paths::setTools(tools);
    }

    // A process of our own that stands for a stray agent.
    static void startVictim(QProcess& victim, const QStringList& arguments) {
        victim.start(QStringLiteral("/bin/bash"), arguments);
        ASSERT_TRUE(victim.waitForStarted());
    }
};

TEST_F(StrayAgentTest, PgrepOutputIsParsedLeniently) {
    const qint64 own = QCoreApplication::applicationPid();
    struct Case {
        const char* name;
        QByteArray output;
        QList<qint32> expected;
    };
    const Case cases[] = {
        {"plain", "12\n34\n", {12, 34}},
        {"blanks, tabs and other line breaks",
         "\n  12\t\r\n\n34\x0b\x0c"
         "56\r",
         {12, 34, 56}},
        {"non-numeric pieces", "abc\n12x\n1 2\n78\n", {78}},
        {"our own id", QByteArray::number(own) + "\n90\n", {90}},
        {"ids that would signal groups", "0\n-1\n-42\n91\n", {91}},
        {"beyond 32 bits", "4294967297\n92\n", {92}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentSupervisor::strayAgentIds(c.output), c.expected);
    }
}

TEST_F(StrayAgentTest, OnlyTheListedStrayIsReapedBeforeTheLaunch) {
    QProcess victim;
    startVictim(victim, {"-c", "trap '' TERM; while :; do sleep 0.05; done"});
    const qint64 own = QCoreApplication::applicationPid();
    const qint64 pid = victim.processId();
    usePgrep("printf '\\n  %s\\t\\nabc\\n%s\\n\\n' " + QByteArray::number(pid) + " " +
             QByteArray::number(own) + "\n");
    agent("exec sleep 60\n");
    AgentSupervisor supervisor(fastOptions());
    ASSERT_TRUE(runTask(supervisor.start()));

    EXPECT_TRUE(victim.waitForFinished(5000)) << "SIGKILL follows an ignored SIGTERM";
    EXPECT_EQ(log, QStringList{QStringLiteral("tarnix: reaping 1 stray agent process(es) before "
                                              "spawn: %1")
                                   .arg(pid)});
    EXPECT_EQ(home.read("pgrep-args"),
              "-u\n" + QByteArray::number(::getuid()) + "\n-f\ntarnix agent serve\n");
    EXPECT_TRUE(supervisor.isServing());
    ASSERT_TRUE(runTask(supervisor.stop()));
}

TEST_F(StrayAgentTest, ARealStrayAgentIsReapedWithTheRealPgrep) {
    // The real pgrep does the matching; the stand-in only narrows its answer to this test's
    // own stray, so agents of other programs on the machine are never touched.
    const QByteArray marker = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    usePgrep("/usr/bin/pgrep \"$@\" | while read pid; do\n"
             "  tr '\\0' ' ' < /proc/$pid/cmdline 2>/dev/null | grep -qF -- '" +
             marker +
             "' && echo $pid\n"
             "done\n");
    QProcess stray;
    startVictim(stray, {"-c", "exec -a 'tarnix agent serve --advisor " + QString::fromUtf8(marker) +
                                  "' sleep 60"});
    ASSERT_TRUE(waitUntil([&] {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(stray.processId()));
        return cmdline.open(QIODevice::ReadOnly) &&
               cmdline.readAll().startsWith("tarnix agent serve");
    }));
    const qint64 pid = stray.processId();
    agent("exec sleep 60\n");
    AgentSupervisor supervisor(fastOptions());
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_TRUE(stray.waitForFinished(5000));
    EXPECT_EQ(log, QStringList{QStringLiteral("tarnix: reaping 1 stray agent process(es) before "
                                              "spawn: %1")
                                   .arg(pid)});
    EXPECT_TRUE(supervisor.isServing());
    ASSERT_TRUE(runTask(supervisor.stop()));
}

TEST_F(StrayAgentTest, MissingPgrepDoesNotStopTheLaunch) {
    ToolPaths tools = Paths::tools();
    tools.pgrep = home.file("tools/no-pgrep");
    Paths::setTools(tools);
    agent("exec sleep 60\n");
    AgentSupervisor supervisor(fastOptions());
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_TRUE(supervisor.isServing());
    EXPECT_TRUE(log.isEmpty());
    ASSERT_TRUE(runTask(supervisor.stop()));
}
