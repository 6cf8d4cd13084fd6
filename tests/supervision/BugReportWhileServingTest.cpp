#include "SupervisionFixture.h"

#include <QUrl>

class BugReportWhileServingTest : public SupervisionFixture {};

// The diagnostic finishes only once the supervisor has passed on output the serving agent
// wrote after the diagnostic began; one that held the event loop would never see it.
TEST_F(BugReportWhileServingTest, AgentOutputKeepsFlowingDuringADiagnostic) {
    agent("case \"$2\" in\n"
          "serve) while :; do echo tick; sleep 0.02; done ;;\n"
          "diag) : > \"$HOME/diag-started\"\n"
          "  i=0; while [ ! -e \"$HOME/seen\" ]; do\n"
          "    i=$((i+1)); [ $i -gt 250 ] && exit 1; sleep 0.02\n"
          "  done\n"
          "  echo \"$HOME/bundle.tar.gz\" ;;\n"
          "esac\n");
    AgentSupervisor supervisor(fastOptions());
    int chunks = 0;
    supervisor.onLine = [&](const QString&) {
        ++chunks;
        if (QFile::exists(home.file("diag-started"))) home.write("seen", {});
    };
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return chunks > 0; }));

    const auto result = runTask(supervisor.sendBugReport(std::nullopt), 20s);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->value,
              QUrl::fromLocalFile(home.file("bundle.tar.gz")).toString(QUrl::FullyEncoded));
    supervisor.stopSynchronously();
}
