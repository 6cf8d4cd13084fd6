#include "SplitText.h"
#include "SupervisionFixture.h"

namespace {

class AgentOutputSplitTest : public SupervisionFixture {};

// The agent writes one byte per read on both streams: standard output reaches onLine, and
// standard error the log file and the system log, each character once (the log's entries
// without their final line feeds).
TEST_F(AgentOutputSplitTest, CharactersCutByEveryReadReachEveryReaderOnce) {
    for (const SplitText& row : splitTexts()) {
        SCOPED_TRACE(row.name);
        QFile::remove(home.file(".tarnix/logs/agent-stderr.log"));
        QFile::remove(home.file("done"));
        log.clear();
        AgentSupervisor supervisor(fastOptions());
        QString seen;
        supervisor.onLine = [&](const QString& chunk) { seen += chunk; };
        agent(drippingScript(row.utf8, {">&1", ">&2"}) + "touch \"$HOME/done\"\nexec sleep 60\n");
        ASSERT_TRUE(runTask(supervisor.start()));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("done")); }));
        ASSERT_TRUE(waitUntil([&] {
            return seen.size() >= row.text().size() &&
                   home.read(".tarnix/logs/agent-stderr.log").size() >= row.utf8.size();
        }));
        settle(100ms);
        EXPECT_EQ(seen, row.text());
        EXPECT_EQ(home.read(".tarnix/logs/agent-stderr.log"), row.utf8);
        QString relayed;
        for (const QString& line : linesStartingWith(QStringLiteral("tarnix agent: ")))
            relayed += line.mid(QStringLiteral("tarnix agent: ").size());
        EXPECT_EQ(relayed, QString(row.text()).remove(u'\n'))
            << "each character once; a chunk's final line feed ends its entry";
        ASSERT_TRUE(runTask(supervisor.stop()));
    }
}

} // namespace
