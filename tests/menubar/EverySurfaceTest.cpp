/*
 * Takes one controller through a table of machine states and checks that its outputs agree on
 * each. A case starts from a signed-in, serving fixture, applies its arrange step, copies the
 * agent's flag into the state where the two differ, ticks the heartbeat once and then reads the
 * surfaces together. Menu, icon and tooltip come from the controller, while the window text and
 * the status report are built from the application state. The expected terminal text is computed
 * from the case's menu rows, so a row is written down once and checked in both places.
 */
#include "core/menubar/MetricsTextfile.h"
#include "core/menubar/StatusReport.h"
#include "core/menubar/TextPresenter.h"
#include "core/windows/StatusRows.h"
#include "MenuBarFixture.h"
#include "RunTask.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

const QString pauseMarker = QStringLiteral(".tarnix/serving-paused");

// Stores the serving hours as whole hours of the day; 22 and 8 describe a window that crosses
// midnight and is shown as 10:00 PM–8:00 AM.
void setSchedule(bool limited, int start, int end) {
    Settings settings;
    settings.store().setBoolean(Settings::Key::scheduleLimited, limited);
    settings.store().setWholeNumber(Settings::Key::idleStart, start);
    settings.store().setWholeNumber(Settings::Key::idleEnd, end);
}

// Pauses by choosing the menu row, so the owner's real path is taken. The command's answer must be
// in place before the choice, and the wait is needed because the pause goes on after choose has
// returned. A failed ASSERT leaves this helper only, not the test that called it.
void ownerPauses(MenuBarFixture& f) {
    f.runner.answers["agent pause"] = {0, {}};
    ASSERT_TRUE(f.presenter.choose("Pause serving"));
    ASSERT_TRUE(waitUntil(
        [&] { return f.agent.stops == 1 && f.presenter.lastMenu().contains("[Resume serving]"); }));
}

// Sets the answer to the serve switch query and runs one reconciliation to its end, so the answer
// has been applied when this returns.
void consoleSays(MenuBarFixture& f, const char* answer) {
    f.runner.answers["agent active"] = {0, QString::fromUtf8(answer)};
    ASSERT_TRUE(runTask(f.controller().reconcileServeSwitch()));
}

// What every surface tells of one state.
struct Surfaces {
    QStringList menu;
    QString icon;
    QString tooltip;
    QString window;
    QString terminal;
    QString statusText;
    QJsonObject json;
    QByteArray metrics;
};

// Reads the surfaces one after another with no tick or wait in between, so that they describe the
// same state.
Surfaces read(MenuBarFixture& f) {
    Surfaces out;
    const MenuBarController& controller = f.controller();
    out.menu = controller.menu().lines();
    out.icon = iconStateName(controller.iconState());
    out.tooltip = controller.menu().tooltip();
    // The window text and the report below are given the application state and not the controller,
    // so their agreement with the menu shows that both routes come to the same decision.
    out.window = StatusRows::servingText(f.state);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TextPresenter terminal(buffer);
    // The icon goes before the menu because terminalText expects the two in that order.
    terminal.showIcon(controller.iconState(), true);
    terminal.showMenu(controller.menu());
    out.terminal = QString::fromUtf8(buffer.data());
    // One report is the source of the text, the JSON and the metrics, so these three can differ
    // only in how they are formatted.
    const StatusReport report =
        StatusReport::build(StatusReport::liveInputs(f.state, QStringLiteral("1.0")));
    out.statusText = report.toText();
    out.json = report.toJson();
    out.metrics = MetricsTextfile::format(report);
    return out;
}

// The terminal prints the icon, then every row of the menu, its actions numbered for typing
// and named by their keys.
QString terminalText(const char* icon, const QStringList& menu, const MenuModel& model) {
    QStringList lines{"tarnix: icon " + QString::fromUtf8(icon), "tarnix: menu"};
    int number = 0;
    for (const QString& row : menu) {
        // A row counts as an action when it is wholly in brackets; other rows, separators
        // included, are indented and take no number. The number counts actions and not rows, so if
        // the sixth row is the first one in brackets, it is still printed as 1.
        if (!row.startsWith(u'[') || !row.endsWith(u']')) {
            lines.append("      " + row);
            continue;
        }
        const QString text = row.mid(1, row.size() - 2);
        // The key is asked of the model because the row's text does not contain it. If the text
        // names no action, a question mark is printed, so an empty result is not dereferenced.
        const auto action = model.actionNamed(text);
        lines.append(QStringLiteral("  [%1] %2  (%3)")
                         .arg(++number)
                         .arg(text, action ? MenuModel::key(*action) : QStringLiteral("?")));
    }
    return lines.join(u'\n') + u'\n';
}

// The closing rows of a signed-in menu. The update rows stand before them, which is why
// signedInMenu takes those separately.
const QStringList tail{"---", "[Open Tarnix…]", "[Quit Tarnix]"};

// Builds the expected menu around the parts that vary. A case passes updates only when the check
// row gives way to something else, as it does while an update installs.
QStringList signedInMenu(const QString& status, const QStringList& rows,
                         const QStringList& updates = {"[Check for updates…]"}) {
    return QStringList{"Signed in as alice.test", "---", status, "Earnings (24h): 0 credits",
                       "---"} +
           rows + updates + tail;
}

} // namespace

// Each state, reached the way the owner, the console, the agent or the clock reach it from a
// machine that serves, reads the same on the menu, the icon and its tooltip, the Status tab,
// the terminal, the status command (text and JSON) and the metrics.
TEST(EverySurface, EachStateReadsTheSameEverywhere) {
    struct Case {
        const char* name;
        std::function<void(MenuBarFixture&)> arrange;
        QStringList menu;
        const char* icon;
        // The short text that follows the application's name in the tooltip.
        const char* summary;
        // The fuller text of the window, which is also the status command's reason unless the case
        // sets one.
        const char* detail;
        // The state's name for scripts. The value serving also decides the yes or no in the text,
        // the JSON's boolean and the metric's 1 or 0.
        const char* state;
        // Empty means that the JSON must hold pausedBy with a null value. Leaving the key out
        // would not do: a missing key reads as undefined, for which isNull is false.
        std::optional<const char*> pausedBy;
        // The status command's reason, when it says more than the detail.
        std::optional<const char*> reason = std::nullopt;
    };
    // The agent runs in the cases that use these rows, so although the machine is not earning the
    // switch offers a pause and not a start.
    const QStringList notServingPause{"○ Not serving", "[Pause serving]"};
    const Case cases[] = {
        {"serving a job", [](MenuBarFixture& f) { f.age(".tarnix/last-served-at", 1); },
         signedInMenu("✓ You're set up — serving and earning credits",
                      {"● Serving", "[Pause serving]"}),
         "serving", "Serving", "Serving", "serving", std::nullopt},
        {"paused by the owner", ownerPauses,
         signedInMenu("⏸ Paused by you", {"○ Paused", "[Resume serving]"}), "paused",
         "Paused by you", "Paused by you", "paused", "owner"},
        {"the owner's pause, which the console then reports, stays the owner's",
         [](MenuBarFixture& f) {
             // The order matters: the owner's pause has to stand before the console reports
             // paused. Without it the same answer reads as stopped from the console, as the next
             // case shows.
             ownerPauses(f);
             consoleSays(f, "paused");
         },
         signedInMenu("⏸ Paused by you", {"○ Paused", "[Resume serving]"}), "paused",
         "Paused by you", "Paused by you", "paused", "owner"},
        {"paused from the console", [](MenuBarFixture& f) { consoleSays(f, "paused"); },
         signedInMenu("⏸ Stopped from the console", {"○ Paused", "[Resume serving]"}), "paused",
         "Stopped from the console", "Stopped from the console", "paused", "console"},
        {"held by the hours", [](MenuBarFixture&) { setSchedule(true, 22, 8); },
         signedInMenu("✓ Set up — idle until 10:00 PM (scheduled)",
                      {"○ Idle — serves 10:00 PM–8:00 AM"}),
         "paused", "Idle until 10:00 PM", "Idle until 10:00 PM (scheduled)", "idle", "hours"},
        {"held by the battery",
         [](MenuBarFixture& f) {
             ASSERT_TRUE(runTask(f.controller().holdServing(ServingHold::onBattery)));
         },
         signedInMenu("⏸ Paused — on battery (resumes when plugged in or charged to 40 %)",
                      {"○ Paused — on battery", "[Resume serving]"}),
         "paused", "Paused — on battery",
         "Paused — on battery (resumes when plugged in or charged to 40 %)", "pausedOnBattery",
         "battery"},
        {"held by the owner's presence",
         [](MenuBarFixture& f) {
             ASSERT_TRUE(runTask(f.controller().holdServing(ServingHold::inUse)));
         },
         signedInMenu(
             "⏸ Paused — you're using this computer (resumes after 10 min without input)",
             {"○ Paused — you're using this computer", "[Resume serving]"}),
         "paused", "Paused — you're using this computer",
         "Paused — you're using this computer (resumes after 10 min without input)", "pausedInUse",
         "presence"},
        {"provisioning",
         [](MenuBarFixture& f) {
             // 157286400 bytes divided by 1024 twice are 150, which the surfaces show as 150 MB.
             f.age(".tarnix/provision-status.json", 5,
                   R"({"phase":"provisioning","bytesDownloaded":157286400})");
         },
         signedInMenu("⏳ Provisioning… downloading model (150 MB)", notServingPause), "plain",
         "Provisioning a model", "Provisioning… (150 MB downloaded)", "provisioning", std::nullopt},
        {"provisioning failed",
         [](MenuBarFixture& f) {
             // The message of the fault appears in the status command's reason; the menu, the
             // tooltip and the window leave it out.
             f.age(".tarnix/provision-status.json", 5,
                   R"({"phase":"failed","fault":{"message":"no disk"}})");
         },
         signedInMenu(
             "⚠ Provisioning failed — not serving",
             QStringList{"[Restart serving]", "Open Tarnix… → Status for the reason", "---"} +
                 notServingPause),
         "alert", "Provisioning failed", "Provisioning failed", "provisionFailed", std::nullopt,
         "Provisioning failed: no disk"},
        {"bad standing",
         [](MenuBarFixture& f) { f.age(".tarnix/bad-standing-at", 10, "t\njob-idle-timeout\n"); },
         signedInMenu("⚠ Not serving — no jobs are reaching this machine",
                      QStringList{"⚠ Not receiving jobs — this machine stopped responding",
                                  "It took a job and went quiet — trying to self-right.",
                                  "[Restart serving]", "---"} +
                          notServingPause),
         "alert", "Not receiving jobs", "Not receiving jobs — this machine stopped responding",
         "badStanding", std::nullopt,
         "Not receiving jobs — this machine stopped responding. It took a job and went quiet — "
         "trying to self-right."},
        {"bad standing with a blank reason line",
         [](MenuBarFixture& f) { f.age(".tarnix/bad-standing-at", 10, "t\n \t\n"); },
         signedInMenu("⚠ Not serving — no jobs are reaching this machine",
                      QStringList{"⚠ Not receiving jobs — this machine stopped responding",
                                  "[Restart serving]", "---"} +
                          notServingPause),
         "alert", "Not receiving jobs", "Not receiving jobs — this machine stopped responding",
         "badStanding", std::nullopt},
        {"a crash loop, the agent up again between crashes",
         [](MenuBarFixture& f) { f.agent.crashLoop(3); },
         signedInMenu("⚠ Not serving — the agent keeps crashing",
                      QStringList{"⚠ The agent keeps crashing (3×)", "[Send bug report…]", "---"} +
                          notServingPause),
         "alert", "The agent keeps crashing", "The agent keeps crashing (3×)", "crashing",
         std::nullopt},
        {"a crash loop ended by a healthy run",
         [](MenuBarFixture& f) {
             // A count of 3 raises the fault and a count of 0 ends it. The agent serves
             // throughout, so the result is that of a machine that never crashed, with a plain
             // icon because no job was served lately.
             f.agent.crashLoop(3);
             f.agent.crashLoop(0);
         },
         signedInMenu("✓ You're set up — serving and earning credits",
                      {"● Serving", "[Pause serving]"}),
         "plain", "Serving", "Serving", "serving", std::nullopt},
        {"stopped", [](MenuBarFixture& f) { f.agent.serving = false; },
         signedInMenu("Next: choose “Start serving” below to begin earning",
                      {"○ Not serving", "[Start serving]"}),
         "plain", "Not serving", "Not serving", "notServing", std::nullopt},
        {"updating",
         [](MenuBarFixture& f) {
             // The serving rows disappear and the progress row takes the place of the check row,
             // so it directly follows the separator.
             f.updater.setStatus({UpdateStatus::Kind::updating, "2.0.0"});
         },
         signedInMenu("⏳ Updating Tarnix…", {}, {"Updating to 2.0.0…"}), "plain", "Updating",
         "Updating to 2.0.0", "updating", std::nullopt},
        {"signed out",
         [](MenuBarFixture& f) { f.state.setSession(std::nullopt); },
         {"Welcome to Tarnix", "Sign in to turn this computer into a provider.", "---",
          "[Sign in with ATProto…]", "---", "[Quit Tarnix]"},
         "plain",
         "Not signed in",
         "Not signed in",
         "signedOut",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        f.signIn();
        // Must come before the controller is built, because construction copies the agent's flag
        // into the state.
        f.agent.serving = true;
        auto& controller = f.controller();
        ASSERT_EQ(controller.machineState().kind, MachineState::Kind::serving);
        // From a machine that serves: each surface must follow the change.
        c.arrange(f);
        // What the poll does when the agent stopped; the files reach the menu by the beat.
        if (f.state.serving() != f.agent.isServing()) f.state.setServing(f.agent.isServing());
        // Comes after the flag has been copied, so that this one beat decides from the files and
        // the flag together.
        controller.tickHeartbeat();

        const Surfaces seen = read(f);
        EXPECT_EQ(seen.menu, c.menu);
        EXPECT_EQ(seen.icon, QString::fromUtf8(c.icon));
        EXPECT_EQ(seen.tooltip, "Tarnix — " + QString::fromUtf8(c.summary));
        EXPECT_EQ(seen.window, QString::fromUtf8(c.detail));

        // Compared as std::string because GoogleTest prints that as readable text, which helps
        // with a mismatch of many lines.
        EXPECT_EQ(seen.terminal.toStdString(),
                  terminalText(c.icon, c.menu, controller.menu()).toStdString());

        const bool serving = QString::fromUtf8(c.state) == "serving";
        const QString reason = QString::fromUtf8(c.reason.value_or(c.detail));
        // The newlines at both ends tie the match to one whole row, so extra words after the
        // reason fail as well.
        EXPECT_TRUE(seen.statusText.contains(QStringLiteral("\nServing:         ") +
                                             (serving ? "yes — " : "no — ") + reason + "\n"))
            << seen.statusText.toStdString();
        EXPECT_EQ(seen.json.value("state").toString(), QString::fromUtf8(c.state));
        EXPECT_EQ(seen.json.value("serving").toBool(), serving);
        EXPECT_EQ(seen.json.value("reason").toString(), reason);
        if (c.pausedBy)
            EXPECT_EQ(seen.json.value("pausedBy").toString(), QString::fromUtf8(*c.pausedBy));
        else
            EXPECT_TRUE(seen.json.value("pausedBy").isNull());

        // The newline in front keeps a comment row that merely mentions the metric from matching.
        EXPECT_TRUE(
            seen.metrics.contains(QByteArray("\ntarnix_serving ") + (serving ? "1" : "0") + "\n"))
            << seen.metrics.constData();
        // Looks for the 1 on this state's own sample; the samples of the other states are not
        // examined.
        EXPECT_TRUE(
            seen.metrics.contains(QByteArray("tarnix_state{state=\"") + c.state + "\"} 1\n"))
            << seen.metrics.constData();
    }
}
