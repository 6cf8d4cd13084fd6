/*
 * Checks how AppState turns the answer of the agent status endpoint into account values, and which
 * of them survive a restart. The fixture registers an account at a simulated console, then each
 * test gives a state a session, runs a refresh to its end and compares the values before and
 * after. Tests about the request itself use a plain loopback server that records what arrives. The
 * rest cover change notifications, cached values of the wrong type and the credit text in
 * different locales. A temporary home must exist before a state is constructed, since construction
 * already reads the cache.
 */
#include "core/account/AppState.h"

#include "LoopbackHttpServer.h"
#include "RunTask.h"
#include "SimulatorConsole.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QJsonObject>
#include <QLocale>

using namespace std::chrono_literals;

namespace {

// The same key goes into the account in SetUp and into the sessions, which is what makes the
// console accept their requests.
const QString apiKey = QStringLiteral("sim-key-7c1f");

class AppStateRefresh : public ::testing::Test {
protected:
    // These values differ from those of a fresh state, so a test that finds them knows they came
    // from the console. An ASSERT that fails here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(console.running());
        ASSERT_EQ(console
                      .post("/control/account", {{"did", "did:plc:owner"},
                                                 {"handle", "owner.test"},
                                                 {"apiKey", apiKey},
                                                 {"earned24h", 1234},
                                                 {"balance", 56789},
                                                 {"trustLevel", "hardware-attested"},
                                                 {"agentVersion", "1.2.3"}})
                      .status,
                  200);
    }

    PersistedSession session(const QString& base) const {
        return {QStringLiteral("did:plc:owner"), QStringLiteral("owner.test"), apiKey, base};
    }

    // Replaces the console's status answer until the next call. The body is sent as given, so it
    // may be malformed on purpose.
    void answer(int status, const QByteArray& body, int delayMs = 0) {
        ASSERT_EQ(
            console
                .post("/control/status",
                      {{"status", status}, {"body", QString::fromUtf8(body)}, {"delayMs", delayMs}})
                .status,
            200);
    }

    // True means only that the task finished within 10 seconds. A rejected or failed answer also
    // finishes, so tests must check the values to learn whether it was taken.
    bool refresh(AppState& state) { return runTask(state.refreshStatus(), 10s).has_value(); }

    // Members are constructed in this order and destroyed in reverse, so the home is there for the
    // console's whole life.
    TempHome home;
    SimulatorConsole console;
};

// Gives each value a mark that the answers in these tests do not contain, so an unwanted change
// shows.
void seedCache(AppState& state) {
    state.setCreditsLast24h(7);
    state.setBalanceCredits(70);
    state.setAgentVersion(QStringLiteral("0.0.7"));
    state.setTrustLevel(TrustLevel::selfAttested);
}

} // namespace

TEST_F(AppStateRefresh, TakesEveryFieldAndCachesItForTheNextStart) {
    AppState state;
    state.setSession(session(console.baseUrl()));
    ASSERT_TRUE(refresh(state));
    EXPECT_EQ(state.creditsLast24h(), 1234);
    EXPECT_EQ(state.balanceCredits(), 56789);
    EXPECT_EQ(state.trustLevel(), TrustLevel::hardwareAttested);
    EXPECT_EQ(state.agentVersion(), QStringLiteral("1.2.3"));

    // A restart without network shows the cached values.
    const AppState restarted;
    EXPECT_EQ(restarted.creditsLast24h(), 1234);
    EXPECT_EQ(restarted.balanceCredits(), 56789);
    EXPECT_EQ(restarted.agentVersion(), QStringLiteral("1.2.3"));
    // The trust level is the one value that does not come back: the refresh set hardware-attested,
    // yet a new state starts at self-attested until the console vouches for it again.
    EXPECT_EQ(restarted.trustLevel(), TrustLevel::selfAttested);
}

TEST_F(AppStateRefresh, AnEmptyObjectClearsOnlyTheShownBalance) {
    AppState state;
    state.setSession(session(console.baseUrl()));
    ASSERT_TRUE(refresh(state));
    answer(200, "{}");
    ASSERT_TRUE(refresh(state));
    EXPECT_EQ(state.creditsLast24h(), 1234);
    // A missing balance means unknown and is cleared, while the other missing fields keep what the
    // first refresh brought.
    EXPECT_EQ(state.balanceCredits(), std::nullopt);
    EXPECT_EQ(state.trustLevel(), TrustLevel::hardwareAttested);
    EXPECT_EQ(state.agentVersion(), QStringLiteral("1.2.3"));
    // The cache still holds the balance of the first answer, so a new state shows it again.
    EXPECT_EQ(AppState().balanceCredits(), 56789);
}

TEST_F(AppStateRefresh, FailedAnswersChangeNothing) {
    // Most bodies carry a valid earned24h of 1 beside the problem. If an answer were applied field
    // by field, or its status ignored, the credits would read 1 instead of 7; one bad field must
    // reject the whole answer.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        int delayMs;
    } cases[] = {
        {"204", 204, "", 0},
        {"500", 500, R"({"earned24h": 1})", 0},
        {"201 is not 200", 201, R"({"earned24h": 1})", 0},
        {"not JSON", 200, "<html>", 0},
        {"a JSON array", 200, "[1]", 0},
        {"balance as text", 200, R"({"earned24h": 1, "balance": "5"})", 0},
        {"earned24h with a fraction", 200, R"({"earned24h": 1.5})", 0},
        {"earned24h beyond 64 bits", 200, R"({"earned24h": 1e300})", 0},
        {"agentVersion as number", 200, R"({"earned24h": 1, "agentVersion": 2})", 0},
        {"slower than the timeout", 200, R"({"earned24h": 1})", 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The timeout of 400 ms lies well below the 1500 ms delay of the last case and leaves the
        // immediate answers ample time.
        AppState state({std::chrono::milliseconds(400)});
        seedCache(state);
        state.setSession(session(console.baseUrl()));
        answer(c.status, c.body, c.delayMs);
        ASSERT_TRUE(refresh(state));
        EXPECT_EQ(state.creditsLast24h(), 7);
        EXPECT_EQ(state.balanceCredits(), 70);
        EXPECT_EQ(state.agentVersion(), QStringLiteral("0.0.7"));
        EXPECT_EQ(state.trustLevel(), TrustLevel::selfAttested);
    }
}

TEST_F(AppStateRefresh, AnUnknownTrustLevelKeepsThePreviousOne) {
    AppState state;
    state.setTrustLevel(TrustLevel::hardwareAttested);
    state.setSession(session(console.baseUrl()));
    // The level differs from a known one only in its capitals, so names are matched exactly.
    // Unlike a field of the wrong type, an unknown level does not reject the answer: earned24h is
    // still taken.
    answer(200, R"({"trustLevel": "Self-Attested", "earned24h": 5})");
    ASSERT_TRUE(refresh(state));
    EXPECT_EQ(state.trustLevel(), TrustLevel::hardwareAttested);
    EXPECT_EQ(state.creditsLast24h(), 5);
}

TEST(AppState, SendsTheKeyAsBearerToTheConcatenatedUrl) {
    TempHome home;
    LoopbackHttpServer server;
    server.setResponse({200, R"({"earned24h": 3})"});
    AppState state;
    // The base ends in a slash and the path begins with one, which gives the double slash in the
    // URL.
    state.setSession(PersistedSession{"did", "h", apiKey, server.baseUrl() + "/"});
    ASSERT_TRUE(runTask(state.refreshStatus(), 5s).has_value());
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    // The URL holds a double slash; Qt folds it on the wire, and the request still goes out.
    EXPECT_TRUE(request.target.endsWith("/api/agent/status")) << request.target.toStdString();
    EXPECT_EQ(request.headers.value("authorization"), "Bearer " + apiKey.toUtf8());
    EXPECT_EQ(state.creditsLast24h(), 3);
}

TEST(AppState, TheKeyNeverFollowsARedirectToAnotherOrigin) {
    TempHome home;
    LoopbackHttpServer elsewhere;
    elsewhere.setResponse({200, R"({"earned24h": 999})"});
    LoopbackHttpServer console;
    // The redirect target answers with valid JSON and 999 credits, so following it would show both
    // in its request list and in the state.
    console.setResponse({302,
                         {},
                         "text/plain",
                         0ms,
                         {{"Location", elsewhere.baseUrl().toUtf8() + "/api/agent/status"}}});
    AppState state;
    state.setSession(PersistedSession{"did", "h", apiKey, console.baseUrl()});
    ASSERT_TRUE(runTask(state.refreshStatus(), 5s).has_value());
    EXPECT_EQ(console.requests().size(), 1);
    // A followed request may land after the reply has failed: give it the chance.
    EXPECT_FALSE(waitUntil([&] { return !elsewhere.requests().isEmpty(); }, 300ms));
    // Still the value of a fresh state: the redirect itself counts as a failed answer.
    EXPECT_EQ(state.creditsLast24h(), 0);
}

TEST_F(AppStateRefresh, AWrongKeyChangesNothing) {
    AppState state;
    seedCache(state);
    auto wrong = session(console.baseUrl());
    // The console knows no account with this key and answers 401, which must leave the seeded
    // values alone.
    wrong.apiKey = QStringLiteral("not-the-key");
    state.setSession(wrong);
    ASSERT_TRUE(refresh(state));
    EXPECT_EQ(state.creditsLast24h(), 7);
}

TEST(AppState, SendsNoRequestWithoutKeyBaseOrSession) {
    TempHome home;
    AppState state;
    int notifications = 0;
    QObject::connect(&state, &AppState::changed, [&] { ++notifications; });
    // Each entry lacks one thing a request needs: the session, the key, the base URL, or a base
    // that parses as a usable URL.
    const std::optional<PersistedSession> sessions[] = {
        std::nullopt,
        PersistedSession{"did", "h", std::nullopt, QStringLiteral("http://127.0.0.1:9")},
        PersistedSession{"did", "h", QStringLiteral("k"), std::nullopt},
        PersistedSession{"did", "h", QStringLiteral("k"), QStringLiteral("not a url at all")},
    };
    for (const auto& s : sessions) {
        state.setSession(s);
        // Counted after setSession, so a notification from the assignment itself is not blamed on
        // the refresh.
        const int before = notifications;
        ASSERT_TRUE(runTask(state.refreshStatus(), 2s).has_value());
        EXPECT_EQ(notifications, before);
    }
}

TEST(AppState, NotifiesOnEveryAssignmentEvenOfAnEqualValue) {
    TempHome home;
    AppState state;
    int serving = 0;
    int any = 0;
    QObject::connect(&state, &AppState::servingChanged, [&] { ++serving; });
    QObject::connect(&state, &AppState::changed, [&] { ++any; });
    state.setServing(false);
    state.setServing(false);
    state.setLastError(std::nullopt);
    EXPECT_EQ(serving, 2);
    // Both setServing calls emit changed besides servingChanged, and setLastError adds the third.
    EXPECT_EQ(any, 3);
}

// Text, a fraction and a number where text belongs are each treated as absent, not converted: "12"
// does not become 12 and 3.5 is not rounded.
TEST(AppState, IgnoresMistypedCachedValues) {
    TempHome home;
    home.write(".config/tarnix/TarnixShell.json",
               R"({"cachedCredits24h": "12", "cachedBalanceCredits": 3.5,
                   "cachedAgentVersion": 4})");
    const AppState state;
    EXPECT_EQ(state.creditsLast24h(), 0);
    EXPECT_EQ(state.balanceCredits(), std::nullopt);
    EXPECT_EQ(state.agentVersion(), std::nullopt);
}

TEST(CreditsDisplay, GroupsInTheCurrentLocaleAndPluralises) {
    // Holds the default locale from before the test. The default is process-wide, so it must be
    // put back for later tests; the loop uses only EXPECT, which does not return early, so the
    // last line is reached.
    const QLocale saved;
    const struct {
        QLocale::Language language;
        qint64 credits;
        const char* expected;
    } cases[] = {
        {QLocale::English, 1, "1 credit"},
        {QLocale::English, 0, "0 credits"},
        // The plural rules read the count without its sign, as the locale data does.
        {QLocale::English, -1, "-1 credit"},
        {QLocale::English, -2, "-2 credits"},
        {QLocale::English, 1234, "1,234 credits"},
        {QLocale::German, 1234, "1.234 credits"},
        {QLocale::German, 1, "1 credit"},
        {QLocale::German, 1234567, "1.234.567 credits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        QLocale::setDefault(QLocale(c.language));
        EXPECT_EQ(creditsDisplay(c.credits), QString::fromUtf8(c.expected));
    }
    QLocale::setDefault(saved);
}
