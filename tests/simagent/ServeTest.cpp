/*
 * Runs the agent's serve command as a long-lived process and follows it from loading models to a
 * clean stop. Environment variables set the models, the serving hours and the shortened timings.
 * The tests watch the output for ready lines and the files under .tarnix for progress, with
 * last-served-at as the sign that a job was served. Agents that start serving or wait for their
 * hours are ended by a signal and must exit with 0, while unusable arguments must end the command
 * by themselves.
 */
#include "AgentProcess.h"
#include "RunTask.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

const QStringList serveArguments = {QStringLiteral("agent"), QStringLiteral("serve"),
                                    QStringLiteral("--advisor"),
                                    QStringLiteral("wss://advisor.test/v1/agent")};

// Provisioning takes no time unless a test asks for it, so only tests about the download wait for
// one. The result is a plain map, which a test can extend or cut before it starts the agent.
QMap<QString, QString> fastTimings(const QString& models, int provisionMs = 0) {
    return {{QStringLiteral("TARNIX_INFERENCE_MODELS"), models},
            {QStringLiteral("TARNIX_SIM_PROVISION_MS"), QString::number(provisionMs)},
            {QStringLiteral("TARNIX_SIM_JOB_INTERVAL_MS"), QStringLiteral("20")},
            {QStringLiteral("TARNIX_SIM_POLL_MS"), QStringLiteral("50")}};
}

// Text that is not a JSON object, empty text included, gives an empty object. Polling callers then
// see no phase and 0 bytes, and try again.
QJsonObject provisionStatus(const TempHome& home) {
    return QJsonDocument::fromJson(home.read(QStringLiteral(".tarnix/provision-status.json")))
        .object();
}

bool exists(const TempHome& home, const char* relative) {
    return QFile::exists(home.file(QString::fromLatin1(relative)));
}

// Has to match the agent's line word for word, since the same text is used to wait for a model and
// to check that one never became ready.
QByteArray readyLine(const char* nsid) {
    return QByteArray("model ") + nsid + ": inference subprocess engine ready";
}

} // namespace

TEST(SimAgentServe, ProvisionsWithGrowingDownloadThenReportsReadyAndServes) {
    TempHome home;
    // The 2000 ms of provisioning leave time to read the status file at least twice while the
    // download is growing.
    AgentProcess agent(fastTimings(QStringLiteral("mlx-community/Tiny-4bit"), 2000));
    ASSERT_TRUE(agent.start(serveArguments));

    // Each poll overwrites this, so it ends up holding the first count above 0 seen while
    // provisioning. The next wait then needs a larger one.
    quint64 first = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QJsonObject status = provisionStatus(home);
            first = static_cast<quint64>(status.value("bytesDownloaded").toDouble());
            return status.value("phase").toString() == "provisioning" && first > 0;
        },
        5s));
    EXPECT_TRUE(waitUntil(
        [&] { return provisionStatus(home).value("bytesDownloaded").toDouble() > first; }, 5s));
    ASSERT_TRUE(agent.waitForOutput(readyLine("mlx-community/Tiny-4bit"), 10s))
        << agent.err().data();
    // Polled because the ready line may be seen a moment before the file is removed.
    EXPECT_TRUE(waitUntil([&] { return !exists(home, ".tarnix/provision-status.json"); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return exists(home, ".tarnix/last-served-at"); }, 5s));

    agent.signal(SIGINT);
    EXPECT_EQ(agent.waitForExit(10s), 0) << agent.err().data();
}

TEST(SimAgentServe, BrokenModelFailsToLoadWhileOthersServe) {
    TempHome home;
    // The space after the comma must be trimmed, or the second name would not match its ready
    // line. The broken model stands first, so its failure is expected in the output by the time
    // the second is ready.
    AgentProcess agent(fastTimings(QStringLiteral("org/broken-model, mlx-community/Good-4bit")));
    ASSERT_TRUE(agent.start(serveArguments));

    ASSERT_TRUE(agent.waitForOutput(readyLine("mlx-community/Good-4bit"), 10s));
    EXPECT_TRUE(agent.out().contains("model org/broken-model: inference engine load failed"));
    EXPECT_FALSE(agent.out().contains(readyLine("org/broken-model")));
    // The failure stays visible after the next model has loaded.
    const QJsonObject status = provisionStatus(home);
    EXPECT_EQ(status.value("phase").toString().toStdString(), "failed");
    EXPECT_FALSE(status.value("fault").toObject().value("message").toString().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return exists(home, ".tarnix/last-served-at"); }, 5s));

    // The other tests in this group stop the agent with SIGINT. SIGTERM has to lead to the same
    // clean exit.
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.waitForExit(10s), 0);
}

TEST(SimAgentServe, StopDuringDownloadExitsCleanlyAndClearsTheProvisioningStatus) {
    TempHome home;
    // 600000 ms is ten minutes, far beyond the waits below, so the signal arrives while the
    // download is still going on.
    AgentProcess agent(fastTimings(QStringLiteral("mlx-community/Slow-4bit"), 600000));
    ASSERT_TRUE(agent.start(serveArguments));
    ASSERT_TRUE(waitUntil([&] { return exists(home, ".tarnix/provision-status.json"); }, 5s));

    agent.signal(SIGINT);
    EXPECT_EQ(agent.waitForExit(10s), 0);
    // Needs no wait: the process has ended, so the file must already be gone.
    EXPECT_FALSE(exists(home, ".tarnix/provision-status.json"));
}

TEST(SimAgentServe, ServesOnlyInsideItsHours) {
    struct Case {
        const char* name;
        QMap<QString, QString> extra;
        QStringList loaded;
        QStringList notLoaded;
    };
    // A window whose start is later than its end runs over midnight: 22 to 8 holds 23 but not 12,
    // and 20 to 2 holds 1. The end hour itself is outside, so 17 is not within 9 to 17.
    // TARNIX_SIM_HOUR fixes the hour, which keeps the results independent of the clock. In the
    // fourth case the key is written with JSON's escaped slash and must still match a/one.
    const Case cases[] = {
        {"outside the machine's hours across midnight",
         {{"TARNIX_SERVE_START", "22"}, {"TARNIX_SERVE_END", "8"}, {"TARNIX_SIM_HOUR", "12"}},
         {},
         {"a/one", "b/two"}},
        {"inside the machine's hours across midnight",
         {{"TARNIX_SERVE_START", "22"}, {"TARNIX_SERVE_END", "8"}, {"TARNIX_SIM_HOUR", "23"}},
         {"a/one", "b/two"},
         {}},
        {"the end hour is outside",
         {{"TARNIX_SERVE_START", "9"}, {"TARNIX_SERVE_END", "17"}, {"TARNIX_SIM_HOUR", "17"}},
         {},
         {"a/one", "b/two"}},
        {"a model outside its own window stays unloaded",
         {{"TARNIX_MODEL_SCHEDULES", R"({"a\/one":{"start":9,"end":11}})"},
          {"TARNIX_SIM_HOUR", "12"}},
         {"b/two"},
         {"a/one"}},
        {"a model inside its own window over midnight loads",
         {{"TARNIX_MODEL_SCHEDULES", R"({"a/one":{"start":20,"end":2}})"},
          {"TARNIX_SIM_HOUR", "1"}},
         {"a/one", "b/two"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so a last-served-at file from an earlier case cannot be taken
        // for this one's.
        TempHome home;
        auto environment = fastTimings(QStringLiteral("a/one,b/two"));
        environment.insert(c.extra);
        AgentProcess agent(environment);
        ASSERT_TRUE(agent.start(serveArguments));
        for (const QString& nsid : c.loaded)
            EXPECT_TRUE(agent.waitForOutput(readyLine(nsid.toUtf8().constData()), 10s));
        // With no ready line to wait for, the message on the error stream shows that the agent has
        // checked its hours. Without this wait, the checks for absence could pass before it had
        // done anything.
        if (c.loaded.isEmpty()) {
            EXPECT_TRUE(
                waitUntil([&] { return agent.err().contains("outside serving hours"); }, 10s));
            // Many job intervals pass without a job.
            waitUntil([] { return false; }, 500ms);
            EXPECT_FALSE(exists(home, ".tarnix/last-served-at"));
        }
        // Looks for the bare name and not the ready line, so even a message about a failed load
        // would count as an attempt to load the model.
        for (const QString& nsid : c.notLoaded)
            EXPECT_FALSE(agent.out().contains(nsid.toUtf8())) << agent.out().data();
        agent.signal(SIGINT);
        EXPECT_EQ(agent.waitForExit(10s), 0);
    }
}

TEST(SimAgentServe, WithoutModelVariableServesItsOwnListAndPicksUpAdditions) {
    TempHome home;
    auto environment = fastTimings({});
    // Passing an empty list to fastTimings still sets the variable, to an empty value. It is
    // removed because this test is about a variable that is not set at all.
    environment.remove(QStringLiteral("TARNIX_INFERENCE_MODELS"));
    ASSERT_EQ(AgentProcess::run({"agent", "models", "add", "own/first"}).status, 0);
    AgentProcess agent(environment);
    ASSERT_TRUE(agent.start(serveArguments));
    ASSERT_TRUE(agent.waitForOutput(readyLine("own/first"), 10s));

    // A second process changes the list while the agent is serving, so the agent must notice the
    // new model without a restart.
    ASSERT_EQ(AgentProcess::run({"agent", "models", "add", "own/second"}).status, 0);
    EXPECT_TRUE(agent.waitForOutput(readyLine("own/second"), 10s));
    agent.signal(SIGINT);
    EXPECT_EQ(agent.waitForExit(10s), 0);
}

TEST(SimAgentServe, RejectsAMissingAdvisorAndBadArguments) {
    TempHome home;
    // These cover a missing option, an option without its value, an extra argument, a missing
    // command and an unknown one.
    const QStringList bad[] = {{"agent", "serve"},
                               {"agent", "serve", "--advisor"},
                               {"agent", "serve", "--advisor", "wss://a", "--extra"},
                               {"agent"},
                               {"agent", "unknown"}};
    for (const QStringList& arguments : bad) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const auto result = AgentProcess::run(arguments);
        // An agent that accepted the arguments and kept serving would reach the 30 second limit in
        // run and give -1 here.
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.contains("usage") || result.err.contains("--advisor"));
    }
}
