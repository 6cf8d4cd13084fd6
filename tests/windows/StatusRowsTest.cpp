/*
 * Tests the text that StatusRows produces for the signed-out, serving, paused, held and
 * provisioning cases. A test first sets values on AppState and writes files under a temporary
 * home, then asks for the sections or the serving text. Both helpers that answer publish a newly
 * decided machine state beforehand, so a change to a file or to the state takes effect only on the
 * next call. Dates and file ages are measured against a manual clock, not the real one.
 */
#include "core/windows/StatusRows.h"

#include "ManualClock.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QLocale>

namespace {

using Item = StatusRows::Item;

Item row(const char* label, const QString& value) {
    return {Item::Kind::row, label, value};
}

// GoogleTest builds a new fixture for each test, so the home, the clock and the account state do
// not carry over from one test to the next.
class StatusRowsTest : public ::testing::Test {
protected:
    // The default locale is process-wide, and expected strings such as "1,234 credits" and "10:00
    // PM" depend on it. TearDown puts the system locale back, which also undoes the switch to
    // German made inside one test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The rows show what the menu-bar controller decided: decided here the same way, from the
    // account state and the files, and published.
    void publish() {
        MachineState::Inputs in;
        in.signedIn = state.session().has_value();
        in.agentRunning = state.serving();
        in.hold = state.servingHold();
        // Adds to the three account values what comes from the settings, the files and the clock.
        // It has to run before decide(), which sees nothing but these inputs.
        MachineState::read(in, Settings(), clock);
        state.setMachineState(MachineState::decide(in));
    }
    QList<StatusRows::Section> sections() {
        publish();
        return StatusRows::sections(state, QStringLiteral("0.1.0"));
    }
    QString servingText() {
        publish();
        return StatusRows::servingText(state);
    }
    void signIn() {
        state.setSession(PersistedSession{"did:plc:x", "owner.test", std::nullopt, std::nullopt});
    }

    // Writes the status file and backdates it against the manual clock. Without that, its
    // modification time would be the real date and its age would be meaningless. A failed ASSERT
    // here leaves only this helper, not the calling test.
    void provision(const QByteArray& json, qint64 ageSeconds = 10) {
        home.write(".tarnix/provision-status.json", json);
        QFile file(home.file(".tarnix/provision-status.json"));
        // ReadWrite keeps the JSON just written, whereas plain WriteOnly would truncate it. The
        // file must be open for setFileTime to work.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(clock.now().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }

    // Declared first, so the home exists before the state is constructed and is removed after the
    // state is destroyed.
    TempHome home;
    // At 15:00 the clock is inside a 9 to 17 window and outside a 22 to 8 one, which the schedule
    // cases rely on.
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(15, 0))};
    AppState state;
};

} // namespace

TEST_F(StatusRowsTest, SignedOutStillShowsTheHeldValues) {
    const auto s = sections();
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0].header, "Identity");
    EXPECT_EQ(s[0].items, QList<Item>({{Item::Kind::text, {}, "Not signed in."}}));
    EXPECT_EQ(s[1].items,
              QList<Item>({row("State", "Not signed in"), row("Trust level", "self-attested")}));
    EXPECT_EQ(s[2].header, "Credits");
    // With no balance set there is no Balance row, while earnings still show as zero, in the
    // plural.
    EXPECT_EQ(s[2].items, QList<Item>({row("Earnings (24h)", "0 credits")}));
    EXPECT_EQ(s[3].items, QList<Item>({row("App", "0.1.0")}));
}

TEST_F(StatusRowsTest, SignedInShowsIdentityCreditsAndVersions) {
    state.setSession(PersistedSession{"did:plc:x", "owner.test", QStringLiteral("secret"),
                                      QStringLiteral("https://api.test")});
    state.setBalanceCredits(1234);
    state.setCreditsLast24h(1);
    state.setAgentVersion(QStringLiteral("0.9.3"));
    state.setTrustLevel(TrustLevel::hardwareAttested);
    state.setAttestationExpiresAt(QDateTime(QDate(2027, 1, 2), QTime(3, 4)));
    state.setServing(true);
    // A snapshot in English: the checks on s further down still expect "1,234" after the locale
    // has changed, because only a new sections() call formats again.
    const auto s = sections();
    EXPECT_EQ(s[0].items, QList<Item>({row("Handle", "owner.test"), row("DID", "did:plc:x"),
                                       row("API", "https://api.test")}));
    EXPECT_EQ(s[1].items[0], row("State", "Serving"));
    EXPECT_EQ(s[1].items[1], row("Trust level", "hardware-attested"));
    // The locale's short date and time.
    EXPECT_EQ(s[1].items[2], row("Attestation expires", "1/2/27 3:04 AM"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(sections()[1].items[2].value.toStdString(), "02.01.27 03:04");
    EXPECT_EQ(s[2].items,
              QList<Item>({row("Balance", "1,234 credits"), row("Earnings (24h)", "1 credit")}));
    EXPECT_EQ(s[3].items, QList<Item>({row("App", "0.1.0"), row("Agent", "0.9.3")}));
    // The session's third value must not appear in any row, whichever section it might end up in.
    for (const auto& section : s)
        for (const auto& item : section.items)
            EXPECT_FALSE(item.value.contains("secret"));

    // Without an API address that row is left out, leaving Handle and DID.
    state.setSession(PersistedSession{"did:plc:x", "owner.test", std::nullopt, std::nullopt});
    EXPECT_EQ(sections()[0].items.size(), 2);
}

// The same rules, in the same order, as the menu's status line.
TEST_F(StatusRowsTest, ServingTextFollowsPauseThenProvisioningThenScheduleThenServing) {
    // This window wraps past midnight. At 15:00 it is closed, and the next start is 22:00, hence
    // "Idle until 10:00 PM".
    const QByteArray window = R"({"scheduleLimited": true, "idleStart": 22, "idleEnd": 8})";
    const struct {
        const char* name;
        QByteArray settings;
        QByteArray provision;
        // Seconds before the manual clock's time: 10 gives 14:59:50, which still counts, and 3600
        // gives 14:00, which is ignored. Unused when the provision text is empty.
        qint64 provisionAge;
        bool paused;
        bool serving;
        const char* expected;
    } cases[] = {
        {"a console pause stops a running agent", "{}", "", 0, true, true,
         "Stopped from the console"},
        {"a pause wins over provisioning and the schedule", window, R"({"phase":"provisioning"})",
         10, true, true, "Stopped from the console"},
        {"provisioning wins over the schedule", window,
         R"({"phase":"provisioning","bytesDownloaded":1700000})", 10, false, true,
         "Provisioning… (2 MB downloaded)"},
        {"a failed provision wins over the schedule", window, R"({"phase":"failed"})", 10, false,
         true, "Provisioning failed"},
        {"idle by schedule", window, "", 0, false, true, "Idle until 10:00 PM (scheduled)"},
        {"inside the window", R"({"scheduleLimited": true, "idleStart": 9, "idleEnd": 17})", "", 0,
         false, true, "Serving"},
        {"provisioning without bytes", "{}", R"({"phase":"provisioning"})", 10, false, true,
         "Provisioning…"},
        {"1,700,000 bytes round to 2 MB", "{}",
         R"({"phase":"provisioning","bytesDownloaded":1700000})", 10, false, true,
         "Provisioning… (2 MB downloaded)"},
        {"a stopped agent provisions nothing, whatever its file says", "{}",
         R"({"phase":"provisioning","bytesDownloaded":1700000})", 10, false, false, "Not serving"},
        {"failed", "{}", R"({"phase":"failed","fault":{"message":"disk full"}})", 10, false, true,
         "Provisioning failed"},
        {"an hour-old status is ignored", "{}", R"({"phase":"provisioning"})", 3600, false, true,
         "Serving"},
        {"another phase", "{}", R"({"phase":"ready"})", 10, false, false, "Not serving"},
    };
    signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so a pause or status file from an earlier case cannot decide a
        // later one.
        TempHome caseHome;
        caseHome.write(".config/tarnix/TarnixShell.json", c.settings);
        // The file is empty: its presence alone means paused.
        if (c.paused) caseHome.write(".tarnix/serving-paused", "");
        if (!c.provision.isEmpty()) {
            caseHome.write(".tarnix/provision-status.json", c.provision);
            QFile file(caseHome.file(".tarnix/provision-status.json"));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.setFileTime(clock.now().addSecs(-c.provisionAge),
                             QFileDevice::FileModificationTime);
        }
        state.setServing(c.serving);
        // Comes after the files and the serving flag are in place, since servingText() decides
        // from them at this moment.
        EXPECT_EQ(servingText(), QString::fromUtf8(c.expected));
    }
}

// The owner's conditions stop the agent: the row says which, and when serving comes back; the
// console's pause still comes first.
TEST_F(StatusRowsTest, AHoldNamesItsConditionAfterTheConsolePause) {
    signIn();
    state.setServing(false);
    // publish() copies the hold into the inputs. The 40 % and 10 min in the expected texts apply
    // with no settings file written here.
    state.setServingHold(ServingHold::onBattery);
    EXPECT_EQ(servingText(), "Paused — on battery (resumes when plugged in or charged to 40 %)");
    state.setServingHold(ServingHold::inUse);
    EXPECT_EQ(servingText(),
              "Paused — you're using this computer (resumes after 10 min without input)");
    // The inUse hold is still set, so this shows the pause winning over it.
    home.write(".tarnix/serving-paused", "");
    EXPECT_EQ(servingText(), "Stopped from the console");
}

TEST_F(StatusRowsTest, AFailedProvisionShowsItsMessageAsAWarningUnderTheState) {
    signIn();
    state.setServing(true);
    provision(R"({"phase":"failed","fault":{"message":"checksum mismatch"}})");
    auto serving = sections()[1].items;
    // Stops the test before index 1 is read from a list that is too short.
    ASSERT_GE(serving.size(), 2);
    EXPECT_EQ(serving[0], row("State", "Provisioning failed"));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(serving[1], (Item{Item::Kind::warning, {}, "checksum mismatch"}));

    // A failure without a message adds no warning, so the trust level moves up to index 1.
    provision(R"({"phase":"failed"})");
    serving = sections()[1].items;
    EXPECT_EQ(serving[1], row("Trust level", "self-attested"));
}
