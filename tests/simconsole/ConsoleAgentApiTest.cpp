/*
 * Drives the agent-facing HTTP API of a simulator console and checks each answer's status and
 * body. A test usually sets up a situation through a /control endpoint, then calls an /api/agent
 * endpoint with a bearer key and looks at what changed. The account used in most tests is created
 * by the --api-key option at start-up, so it exists before the first request and comes back after
 * /control/reset. Refused requests are followed by a read of the state, to show that they left it
 * alone.
 */
#include "SimulatorConsole.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The fixture hands this value to the console at start-up and the tests send it as the bearer key,
// so both uses must stay the same.
const QByteArray key = "test-key";

// A body that is not JSON, or is JSON but not an object, gives an empty object here. Looking up a
// member then yields an undefined value instead of a crash.
QJsonObject json(const SimulatorConsole::Reply& reply) {
    return QJsonDocument::fromJson(reply.body).object();
}

// GoogleTest builds a new fixture for each test, so every test gets its own console and no
// override, account or counter carries over.
class ConsoleAgentApi : public ::testing::Test {
protected:
    // Declared before the console, so the private home exists when the console starts and is
    // removed only after the console object is destroyed.
    TempHome home;
    SimulatorConsole console{{QStringLiteral("--api-key"), QString::fromLatin1(key)}};

    // A fatal failure in SetUp skips the test body, so a console that did not start gives one
    // clear failure instead of a row of failed requests.
    void SetUp() override { ASSERT_TRUE(console.running()); }
};

TEST_F(ConsoleAgentApi, AgentEndpointsRefuseMissingAndUnknownKeys) {
    // Carries the right key under the wrong scheme, so only the word before the key can be the
    // reason for the 401.
    const SimulatorConsole::Headers wrongScheme{{"Authorization", "Basic " + key}};
    struct Case {
        QByteArray method;
        QString path;
    };
    // GET and POST on /api/agent/serve are listed separately because reading and switching must
    // each check the key.
    const Case cases[] = {{"GET", "/api/agent/status"},     {"POST", "/api/agent/bug-report"},
                          {"GET", "/api/agent/serve"},      {"POST", "/api/agent/serve"},
                          {"POST", "/api/agent/served"},    {"GET", "/api/agent/standing"},
                          {"POST", "/api/agent/deregister"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto none = console.send(c.method, c.path, "{}");
        EXPECT_EQ(none.status, 401);
        EXPECT_EQ(json(none).value("error").toString(), "unauthorized");
        EXPECT_EQ(console.send(c.method, c.path, "{}", {{"Authorization", "Bearer wrong"}}).status,
                  401);
        EXPECT_EQ(console.send(c.method, c.path, "{}", wrongScheme).status, 401);
    }
}

TEST_F(ConsoleAgentApi, StatusAnswersTheAccountOfTheKey) {
    const auto reply = console.get("/api/agent/status", key);
    ASSERT_EQ(reply.status, 200);
    // Compares the whole object, so an extra member fails the test just as a missing or changed
    // one does.
    EXPECT_EQ(json(reply), (QJsonObject{{"earned24h", 0},
                                        {"balance", 0},
                                        {"trustLevel", "self-attested"},
                                        {"agentVersion", "0.9.3-sim"}}));

    // Adds a second account with its own key. Its figures differ from the defaults, so an answer
    // for the wrong account cannot go unnoticed.
    ASSERT_EQ(console
                  .post("/control/account", {{"did", "did:plc:other"},
                                             {"handle", "other.test"},
                                             {"apiKey", "other-key"},
                                             {"earned24h", 1234},
                                             {"balance", 99},
                                             {"trustLevel", "hardware-attested"}})
                  .status,
              200);
    const auto other = json(console.get("/api/agent/status", "other-key"));
    EXPECT_EQ(other.value("earned24h").toInt(), 1234);
    EXPECT_EQ(other.value("balance").toInt(), 99);
    EXPECT_EQ(other.value("trustLevel").toString(), "hardware-attested");
    // The first account still shows 0 and not 1234, so figures are kept per key.
    EXPECT_EQ(json(console.get("/api/agent/status", key)).value("earned24h").toInt(), 0);
}

TEST_F(ConsoleAgentApi, StatusOverrideSetsCodeRawBodyAndDelayUntilCleared) {
    ASSERT_EQ(console.post("/control/status", {{"status", 500}}).status, 200);
    EXPECT_EQ(console.get("/api/agent/status", key).status, 500);
    EXPECT_EQ(console.get("/api/agent/status", key).status, 500) << "holds for later answers";

    // No status is given here and the answer is 200, not the 500 set before: a new override
    // replaces the earlier one as a whole instead of merging with it.
    ASSERT_EQ(console.post("/control/status", {{"body", "not json"}, {"delayMs", 20}}).status, 200);
    const auto raw = console.get("/api/agent/status", key);
    EXPECT_EQ(raw.status, 200);
    EXPECT_EQ(raw.body, "not json");

    ASSERT_EQ(console.post("/control/status", {{"status", 204}, {"body", ""}}).status, 200);
    EXPECT_EQ(console.get("/api/agent/status", key).status, 204);

    // An empty object is the way to clear the override; the normal JSON answer returns with the
    // next request.
    ASSERT_EQ(console.post("/control/status", QJsonObject{}).status, 200);
    const auto cleared = console.get("/api/agent/status", key);
    EXPECT_EQ(cleared.status, 200);
    EXPECT_EQ(json(cleared).value("agentVersion").toString(), "0.9.3-sim");
    EXPECT_EQ(console.get("/api/agent/status").status, 401) << "an override never skips the key";
}

TEST_F(ConsoleAgentApi, ControlEndpointsRejectBadBodiesAndKeepTheirState) {
    struct Case {
        QString path;
        QByteArray body;
    };
    // The cases cover text that is not JSON, wrong types, numbers out of range, missing or blank
    // fields, and JSON that is an array instead of an object. The approve case names a code that
    // was never issued, yet expects 400 and not 404, so the body is checked before the code is
    // looked up.
    const Case cases[] = {
        {"/control/status", "not json"},
        {"/control/status", R"({"status":"500"})"},
        {"/control/status", R"({"status":42})"},
        {"/control/status", R"({"delayMs":-1})"},
        {"/control/account", R"({"did":"d","handle":"h"})"},
        {"/control/account", R"({"did":"d","handle":"h","apiKey":""})"},
        {"/control/serve", R"({"state":"off"})"},
        {"/control/serve-failure", R"({"status":200})"},
        {"/control/standing", R"({"badStanding":"yes"})"},
        {"/control/policy", R"({"latest":1})"},
        {"/control/app", R"({"status":7})"},
        {"/control/approve", R"({"code":"ABCD-1234","handle":" "})"},
        {"/control/deny", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + c.body.toStdString());
        // Sends raw bytes because post builds its body from a JSON object and so could not produce
        // "not json" or "[]".
        const auto reply =
            console.send("POST", c.path, c.body, {{"Content-Type", "application/json"}});
        EXPECT_EQ(reply.status, 400);
        EXPECT_FALSE(json(reply).value("error").toString().isEmpty());
    }
    // A refused body that had been applied in part would show here, for example as an overridden
    // status or a paused switch.
    EXPECT_EQ(console.get("/api/agent/status", key).status, 200);
    EXPECT_EQ(json(console.get("/api/agent/serve", key)).value("state").toString(), "serving");
}

TEST_F(ConsoleAgentApi, ServeSwitchFlipsFromBothSidesAndFailsOnDemand) {
    EXPECT_EQ(json(console.get("/api/agent/serve", key)).value("state").toString(), "serving");
    const auto paused = console.post("/api/agent/serve", {{"state", "paused"}}, key);
    EXPECT_EQ(paused.status, 200);
    EXPECT_EQ(json(paused).value("state").toString(), "paused");
    EXPECT_EQ(json(console.get("/api/agent/serve", key)).value("state").toString(), "paused");

    // Control flips the same switch that the agent endpoint reads, which stands for a change made
    // on the console's side.
    ASSERT_EQ(console.post("/control/serve", {{"state", "serving"}}).status, 200);
    EXPECT_EQ(json(console.get("/api/agent/serve", key)).value("state").toString(), "serving");

    // Only the value is wrong here, since the key is valid; hence 400 and not 401.
    EXPECT_EQ(console.post("/api/agent/serve", {{"state", "asleep"}}, key).status, 400);

    ASSERT_EQ(
        console.post("/control/serve-failure", {{"status", 503}, {"error", "maintenance"}}).status,
        200);
    // Asks for "paused" while the state is "serving", so a switch that took effect despite the 503
    // would be visible in the read that follows.
    const auto failed = console.post("/api/agent/serve", {{"state", "paused"}}, key);
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(json(failed).value("error").toString(), "maintenance");
    EXPECT_EQ(json(console.get("/api/agent/serve", key)).value("state").toString(), "serving")
        << "a failed switch changes nothing";

    // Status 0 turns the failure off. It is the exception among non-error values, as 200 is
    // refused by the same endpoint.
    ASSERT_EQ(console.post("/control/serve-failure", {{"status", 0}}).status, 200);
    EXPECT_EQ(console.post("/api/agent/serve", {{"state", "paused"}}, key).status, 200);
}

TEST_F(ConsoleAgentApi, ServedJobsAddToEarningsAndBalance) {
    auto served =
        console.post("/api/agent/served", {{"model", "mlx-community/m"}, {"credits", 3}}, key);
    ASSERT_EQ(served.status, 200);
    EXPECT_EQ(json(served).value("earned24h").toInt(), 3);
    // Credits add up: 3 from the first job and 4 from this one make 7, in both earnings and
    // balance.
    served = console.post("/api/agent/served", {{"model", "mlx-community/m"}, {"credits", 4}}, key);
    EXPECT_EQ(json(served).value("earned24h").toInt(), 7);
    const auto status = json(console.get("/api/agent/status", key));
    EXPECT_EQ(status.value("earned24h").toInt(), 7);
    EXPECT_EQ(status.value("balance").toInt(), 7);

    // In turn: no model, no credits, negative credits, a fraction, and an empty model. Credits
    // must be a whole number that is not negative, and the model must have a name.
    const QJsonObject bad[] = {{{"credits", 3}},
                               {{"model", "m"}},
                               {{"model", "m"}, {"credits", -1}},
                               {{"model", "m"}, {"credits", 1.5}},
                               {{"model", ""}, {"credits", 1}}};
    for (const QJsonObject& body : bad) {
        EXPECT_EQ(console.post("/api/agent/served", body, key).status, 400)
            << QJsonDocument(body).toJson().toStdString();
    }
    EXPECT_EQ(json(console.get("/api/agent/status", key)).value("earned24h").toInt(), 7)
        << "refused jobs add nothing";
    const auto state = json(console.get("/control/state"));
    // Two accepted jobs and five refused ones leave two entries, so refused jobs are missing from
    // the log as well as from the sums.
    EXPECT_EQ(state.value("served").toArray().size(), 2);
}

TEST_F(ConsoleAgentApi, StandingReportsWhatControlSets) {
    // The exact comparison also shows that no reason member is sent while the standing is good.
    EXPECT_EQ(json(console.get("/api/agent/standing", key)), (QJsonObject{{"badStanding", false}}));
    ASSERT_EQ(
        console.post("/control/standing", {{"badStanding", true}, {"reason", "job-idle-timeout"}})
            .status,
        200);
    EXPECT_EQ(json(console.get("/api/agent/standing", key)),
              (QJsonObject{{"badStanding", true}, {"reason", "job-idle-timeout"}}));
    // Sets no reason, and the next answer has none, so "job-idle-timeout" does not linger from the
    // earlier call.
    ASSERT_EQ(console.post("/control/standing", {{"badStanding", false}}).status, 200);
    EXPECT_EQ(json(console.get("/api/agent/standing", key)), (QJsonObject{{"badStanding", false}}));
}

TEST_F(ConsoleAgentApi, DeregisterForgetsTheKey) {
    EXPECT_EQ(console.post("/api/agent/deregister", {}, key).status, 200);
    // The key was valid one request earlier, so the 401 comes from the deregistration.
    EXPECT_EQ(console.get("/api/agent/status", key).status, 401);
    ASSERT_EQ(console.post("/control/reset", {}).status, 200);
    EXPECT_EQ(console.get("/api/agent/status", key).status, 200) << "reset restores start-up keys";
}

TEST_F(ConsoleAgentApi, ResetForgetsOverridesAndCountsRequests) {
    ASSERT_EQ(console.post("/control/status", {{"status", 500}}).status, 200);
    ASSERT_EQ(console.post("/control/serve", {{"state", "paused"}}).status, 200);
    // The replies are ignored because only the count matters. Both are answered with the 500
    // override and are counted all the same.
    console.get("/api/agent/status", key);
    console.get("/api/agent/status", key);
    // Counters are keyed by method and path, with a space between them.
    auto requests = json(console.get("/control/state")).value("requests").toObject();
    EXPECT_EQ(requests.value("GET /api/agent/status").toInt(), 2);

    ASSERT_EQ(console.post("/control/reset", {}).status, 200);
    EXPECT_EQ(console.get("/api/agent/status", key).status, 200);
    EXPECT_EQ(json(console.get("/api/agent/serve", key)).value("state").toString(), "serving");
    const auto state = json(console.get("/control/state"));
    // The reset sets the count back to zero and the status request just above makes it 1. Without
    // the reset it would be 3, so another status request placed before this line would break the
    // check.
    EXPECT_EQ(state.value("requests").toObject().value("GET /api/agent/status").toInt(), 1);
    const QJsonArray accounts = state.value("accounts").toArray();
    // Only the account from the command line is left after a reset.
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts[0].toObject().value("handle").toString(), "sim.test");
    EXPECT_FALSE(accounts[0].toObject().contains("apiKey")) << "keys stay out of the state dump";
}

TEST_F(ConsoleAgentApi, BugReportsAreStoredWithSizeHashNoteAndType) {
    // The length is given because the fourth byte is zero: as a plain C string the bundle would
    // end after 3 bytes. The 4 leading bytes and the 10 of "gzip-bytes" make 14.
    const QByteArray bundle("\x1f\x8b\x08\x00gzip-bytes", 14);
    const auto first = console.send("POST", "/api/agent/bug-report", bundle,
                                    {{"Authorization", "Bearer " + key},
                                     {"Content-Type", "application/gzip"},
                                     {"X-Tarnix-Note", "it froze"}});
    EXPECT_EQ(first.status, 201);
    EXPECT_EQ(json(first).value("ticketId").toString(), "T-1");
    // An empty upload without a note is still accepted and numbered, and later shows up with size
    // 0.
    const auto second =
        console.send("POST", "/api/agent/bug-report", "",
                     {{"Authorization", "Bearer " + key}, {"Content-Type", "application/gzip"}});
    EXPECT_EQ(json(second).value("ticketId").toString(), "T-2");

    const QJsonArray reports = json(console.get("/control/bug-reports")).value("reports").toArray();
    ASSERT_EQ(reports.size(), 2);
    const QJsonObject report = reports[0].toObject();
    EXPECT_EQ(report.value("size").toInt(), bundle.size());
    // The hash is taken over the bytes sent, so it also proves that the zero byte got through
    // unchanged.
    EXPECT_EQ(report.value("sha256").toString(),
              QCryptographicHash::hash(bundle, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(report.value("note").toString(), "it froze");
    EXPECT_EQ(report.value("contentType").toString(), "application/gzip");
    // isNull is false for an absent member, so the note must be present and hold an explicit JSON
    // null.
    EXPECT_TRUE(reports[1].toObject().value("note").isNull());
    EXPECT_EQ(reports[1].toObject().value("size").toInt(), 0);
}

TEST_F(ConsoleAgentApi, BugReportOverrideAnswersAndRejectedUploadsAreNotKept) {
    const SimulatorConsole::Headers headers{{"Authorization", "Bearer " + key},
                                            {"Content-Type", "application/gzip"}};
    ASSERT_EQ(console.post("/control/bug-report", {{"status", 500}}).status, 200);
    EXPECT_EQ(console.send("POST", "/api/agent/bug-report", "x", headers).status, 500);
    ASSERT_EQ(console.post("/control/bug-report", {{"status", 200}, {"body", "{}"}}).status, 200);
    const auto noTicket = console.send("POST", "/api/agent/bug-report", "x", headers);
    EXPECT_EQ(noTicket.status, 200);
    EXPECT_EQ(noTicket.body, "{}");
    // Of the two uploads only the second is stored: the one answered with 500 is dropped, while
    // the 200 keeps its report although the overriding body names no ticket.
    EXPECT_EQ(json(console.get("/control/bug-reports")).value("reports").toArray().size(), 1);
}

} // namespace
