/*
 * Drives a MenuBarController through a fixture with a fake agent, updater, presenter and command
 * runner, and checks what it shows and what it asks of them. A test usually arranges files,
 * settings or answers, runs one task or beat, and then reads the last menu, the icons, the alerts
 * or the call counts. Calling tickHeartbeat and runTask takes the place of the timers; some tests
 * shorten the timers instead, or hold a command open to make two operations overlap. Serving is
 * recorded by the agent, the application state, the pause marker and the controller, and many
 * tests check that these agree.
 */
#include "core/account/SessionStore.h"
#include "core/base/Settings.h"
#include "core/menubar/ServingStatus.h"
#include "LoopbackHttpServer.h"
#include "MenuBarFixture.h"
#include "platform/SystemLog.h"
#include "RunTask.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;
using Kind = UpdateStatus::Kind;

namespace {

// The file's presence means paused; its content does not matter, and the tests write it both empty
// and with a byte in it.
const QString pauseMarker = QStringLiteral(".tarnix/serving-paused");
// The second line carries the reason. The file's age decides whether it still counts, which is why
// the tests backdate it and put a mere letter on the first line.
const QString badStanding = QStringLiteral(".tarnix/bad-standing-at");
// What counts is the file's age, so the tests set that and give no content.
const QString lastServed = QStringLiteral(".tarnix/last-served-at");
const QString provision = QStringLiteral(".tarnix/provision-status.json");

// The closing rows while no update is known. UpdateEntries spells its rows out because the first
// of these changes there.
const QStringList tail{"[Check for updates…]", "---", "[Open Tarnix…]", "[Quit Tarnix]"};

// The five rows before middle are fixed, so the part that varies starts at index 5. The checks
// below that use mid(5, …) depend on this.
QStringList signedInMenu(const QString& status, const QStringList& middle) {
    return QStringList{"Signed in as alice.test", "---", status, "Earnings (24h): 0 credits",
                       "---"} +
           middle + tail;
}

// The limit is stored apart from the two hours, so the hours can be kept while the limit is off,
// as one of the menu cases checks.
void setSchedule(bool limited, int start, int end) {
    Settings settings;
    settings.store().setBoolean(Settings::Key::scheduleLimited, limited);
    settings.store().setWholeNumber(Settings::Key::idleStart, start);
    settings.store().setWholeNumber(Settings::Key::idleEnd, end);
}

} // namespace

TEST(MenuBarController, ConstructionShowsThePlainIconAndTheSignedOutMenu) {
    MenuBarFixture f;
    // Set before the controller exists, so the state can have the flag only if construction copies
    // it. The menu stays the signed-out one even though the agent runs.
    f.agent.serving = true;
    f.controller();
    ASSERT_FALSE(f.presenter.icons.isEmpty());
    EXPECT_EQ(f.presenter.icons.first(), std::pair(IconState::plain, true));
    EXPECT_TRUE(f.state.serving()) << "serving mirrors the supervisor at once";
    EXPECT_EQ(f.presenter.lastMenu(),
              QStringList({"Welcome to Tarnix", "Sign in to turn this computer into a provider.",
                           "---", "[Sign in with ATProto…]", "---", "[Quit Tarnix]"}));
    // The queued reconciliation runs after construction.
    ASSERT_TRUE(waitUntil([&] { return f.runner.calls.contains("agent active"); }));
}

// The whole arrangement is made before the controller is built. The test neither ticks nor waits,
// so construction alone has to read the files, the settings and the agent's flag and show the
// right menu.
TEST(MenuBarController, SignedInMenuRows) {
    struct Case {
        const char* name;
        std::function<void(MenuBarFixture&)> setUp;
        QStringList expected;
    };
    const QString longError = QString(100, u'e');
    const Case cases[] = {
        {"serving", [](MenuBarFixture& f) { f.agent.serving = true; },
         signedInMenu("✓ You're set up — serving and earning credits",
                      {"● Serving", "[Pause serving]"})},
        {"not serving", [](MenuBarFixture&) {},
         signedInMenu("Next: choose “Start serving” below to begin earning",
                      {"○ Not serving", "[Start serving]"})},
        {"paused while the flag says serving",
         [](MenuBarFixture& f) {
             // The owner paused nothing here, so a marker found on disk reads as the console's.
             f.home.write(pauseMarker, "");
             f.agent.serving = true;
         },
         signedInMenu("⏸ Stopped from the console", {"○ Paused", "[Resume serving]"})},
        {"idle by schedule at 15:00 with 22-8",
         [](MenuBarFixture& f) {
             // The window crosses midnight: 15 is neither 22 or later nor earlier than 8, so the
             // machine is idle and the row names the next start, 10:00 PM.
             setSchedule(true, 22, 8);
             f.agent.serving = true;
         },
         signedInMenu("✓ Set up — idle until 10:00 PM (scheduled)",
                      {"○ Idle — serves 10:00 PM–8:00 AM"})},
        {"window off at 15:00 with 22-8",
         [](MenuBarFixture& f) {
             // The hours are stored just as in the case above, but with the limit off they have no
             // effect.
             setSchedule(false, 22, 8);
             f.agent.serving = true;
         },
         signedInMenu("✓ You're set up — serving and earning credits",
                      {"● Serving", "[Pause serving]"})},
        {"provisioning 150 MiB while the agent runs",
         [](MenuBarFixture& f) {
             // 157286400 is 150 × 1024 × 1024, so the row's MB counts binary megabytes. The agent
             // has to run for the file to count; the case of the stopped agent below has the same
             // phase and shows no provisioning.
             f.age(provision, 5, R"({"phase":"provisioning","bytesDownloaded":157286400})");
             f.agent.serving = true;
         },
         signedInMenu("⏳ Provisioning… downloading model (150 MB)",
                      {"○ Not serving", "[Pause serving]"})},
        {"provisioning, nothing downloaded",
         [](MenuBarFixture& f) {
             // Without a byte count the row names no size and uses its other wording.
             f.age(provision, 5, R"({"phase":"provisioning"})");
             f.agent.serving = true;
         },
         signedInMenu("⏳ Provisioning a model… (not earning yet)",
                      {"○ Not serving", "[Pause serving]"})},
        {"a stopped agent provisions nothing, whatever its file says",
         [](MenuBarFixture& f) { f.age(provision, 5, R"({"phase":"provisioning"})"); },
         signedInMenu("Next: choose “Start serving” below to begin earning",
                      {"○ Not serving", "[Start serving]"})},
        {"provisioning failed",
         [](MenuBarFixture& f) {
             f.age(provision, 5, R"({"phase":"failed","fault":{"message":"no disk"}})");
             f.agent.serving = true;
         },
         signedInMenu("⚠ Provisioning failed — not serving",
                      {"[Restart serving]", "Open Tarnix… → Status for the reason", "---",
                       "○ Not serving", "[Pause serving]"})},
        {"stale provision status",
         [](MenuBarFixture& f) { f.age(provision, 3600, R"({"phase":"provisioning"})"); },
         signedInMenu("Next: choose “Start serving” below to begin earning",
                      {"○ Not serving", "[Start serving]"})},
        {"paused beats provisioning and schedule",
         [](MenuBarFixture& f) {
             // The agent is not running here, and still the row offers to resume and not to start,
             // because the marker is looked at before anything else in this case.
             f.home.write(pauseMarker, "");
             setSchedule(true, 22, 8);
             f.age(provision, 5, R"({"phase":"provisioning"})");
         },
         signedInMenu("⏸ Stopped from the console", {"○ Paused", "[Resume serving]"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        f.signIn();
        c.setUp(f);
        f.controller();
        EXPECT_EQ(f.presenter.lastMenu(), c.expected);
    }
}

// The tooltip is shorter than the menu's status row and can differ from it: a stopped machine
// reads Not serving here, while its row names the next step to take.
TEST(MenuBarController, TheMenuNamesTheStatusForTheIconsTooltip) {
    struct Case {
        const char* name;
        bool signedIn;
        std::function<void(MenuBarFixture&)> setUp;
        QString tooltip;
    };
    const Case cases[] = {
        {"signed out", false, [](MenuBarFixture&) {}, "Tarnix — Not signed in"},
        {"serving", true, [](MenuBarFixture& f) { f.agent.serving = true; }, "Tarnix — Serving"},
        {"not serving", true, [](MenuBarFixture&) {}, "Tarnix — Not serving"},
        {"paused from the console", true, [](MenuBarFixture& f) { f.home.write(pauseMarker, ""); },
         "Tarnix — Stopped from the console"},
        {"idle by schedule", true,
         [](MenuBarFixture& f) {
             setSchedule(true, 22, 8);
             f.agent.serving = true;
         },
         "Tarnix — Idle until 10:00 PM"},
        {"provisioning", true,
         [](MenuBarFixture& f) {
             f.age(provision, 5, R"({"phase":"provisioning"})");
             f.agent.serving = true;
         },
         "Tarnix — Provisioning a model"},
        {"provisioning failed", true,
         [](MenuBarFixture& f) {
             // The file holds no fault, so the phase alone is enough for the failed state.
             f.age(provision, 5, R"({"phase":"failed"})");
             f.agent.serving = true;
         },
         "Tarnix — Provisioning failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        if (c.signedIn) f.signIn();
        c.setUp(f);
        f.controller();
        ASSERT_FALSE(f.presenter.menus.isEmpty());
        EXPECT_EQ(f.presenter.menus.last().tooltip(), c.tooltip);
    }
}

TEST(MenuBarController, EarningsLastErrorAndRebuildOnObservedFields) {
    MenuBarFixture f;
    f.signIn();
    f.controller();
    // Rebuilds are counted from here. An assignment to an observed field rebuilds within the call,
    // so the counts below are compared without a wait.
    const int before = f.presenter.menus.size();
    // Covers the singular as well: the row reads 1 credit, where a machine that earned nothing
    // reads 0 credits.
    f.state.setCreditsLast24h(1);
    EXPECT_EQ(f.presenter.menus.size(), before + 1);
    EXPECT_TRUE(f.presenter.lastMenu().contains("Earnings (24h): 1 credit"));
    f.state.setCreditsLast24h(1);
    EXPECT_EQ(f.presenter.menus.size(), before + 2) << "an equal assignment rebuilds too";

    f.state.setLastError(QString(100, u'e'));
    // This assignment is known to rebuild the menu, so the error is on show whether or not its own
    // field is observed.
    f.state.setServing(false);
    const QStringList menu = f.presenter.lastMenu();
    // The limit is 60 characters with the ellipsis counted: 59 of the 100 are kept. The warning
    // sign is put in front afterwards and is not part of the limit.
    const QString clipped = "⚠ " + QString(59, u'e') + "…";
    ASSERT_GE(menu.size(), 2);
    EXPECT_EQ(menu.at(menu.size() - 2), clipped);
    EXPECT_EQ(menu.at(menu.size() - 3), "[Open Tarnix…]");

    f.state.setSession(std::nullopt);
    EXPECT_EQ(f.presenter.lastMenu().first(), "Welcome to Tarnix");
}

TEST(MenuBarController, UpdateEntries) {
    struct Case {
        UpdateStatus status;
        std::optional<QString> notice;
        QStringList expected;
    };
    const QString longNotice(200, u'n');
    // Three limits show here, each counting its ellipsis. A failure text gets 60: the 15
    // characters of its opening words, 44 x and the sign. A version gets 32, so 31 nines are kept;
    // a notice gets 240, so the one of 200 passes whole. The doubled ellipsis after a long version
    // is the sign of the cut followed by the row's own.
    const Case cases[] = {
        {{Kind::available, "v1.4.0"}, {}, {"[Update to v1.4.0…]"}},
        {{Kind::required, "2.0.0"}, {}, {"⚠ Update required (2.0.0) — installing…"}},
        {{Kind::updating, "2.0.0"}, {}, {"Updating to 2.0.0…"}},
        {{Kind::failed, "Update failed: " + QString(80, u'x')},
         {},
         {"⚠ Update failed: " + QString(44, u'x') + "…", "[Retry update]"}},
        {{Kind::upToDate, {}}, {}, {"[Check for updates…]"}},
        {{Kind::upToDate, {}}, QString(), {"[Check for updates…]"}},
        {{Kind::upToDate, {}}, longNotice, {"ⓘ " + longNotice, "[Check for updates…]"}},
        {{Kind::available, "1.5"},
         "Maintenance tonight",
         {"ⓘ Maintenance tonight", "[Update to 1.5…]"}},
        {{Kind::available, QString(60000, u'9')}, {}, {"[Update to " + QString(31, u'9') + "……]"}},
        {{Kind::updating, QString(60000, u'9')}, {}, {"Updating to " + QString(31, u'9') + "……"}},
        {{Kind::upToDate, {}},
         QString(60000, u'n'),
         {"ⓘ " + QString(239, u'n') + "…", "[Check for updates…]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.text.toStdString());
        MenuBarFixture f;
        f.signIn();
        f.controller();
        const int before = f.presenter.menus.size();
        // The status and the notice are observed separately, so the two assignments must give two
        // rebuilds, also where a case sets no notice.
        f.updater.setStatus(c.status);
        f.updater.setNotice(c.notice);
        EXPECT_EQ(f.presenter.menus.size(), before + 2);
        // While an update installs, that is what the machine is doing: no switch to race it.
        const bool updating = c.status.kind == Kind::updating;
        const QStringList expected =
            QStringList{"Signed in as alice.test", "---",
                        updating ? "⏳ Updating Tarnix…"
                                 : "Next: choose “Start serving” below to begin earning",
                        "Earnings (24h): 0 credits", "---"} +
            (updating ? QStringList() : QStringList{"○ Not serving", "[Start serving]"}) +
            c.expected + QStringList{"---", "[Open Tarnix…]", "[Quit Tarnix]"};
        EXPECT_EQ(f.presenter.lastMenu(), expected);
    }
}

TEST(MenuBarController, AHugeHandleIsClipped) {
    MenuBarFixture f;
    f.signIn(QString(10000, u'h'));
    f.controller();
    // A handle is cut to 80 characters, 79 and the ellipsis; the words in front of it are not
    // counted.
    EXPECT_EQ(f.presenter.lastMenu().first(), "Signed in as " + QString(79, u'h') + "…");
}

TEST(MenuBarController, UpdateActionsReachTheUpdater) {
    MenuBarFixture f;
    f.signIn();
    f.controller();
    ASSERT_TRUE(f.presenter.choose("Check for updates…"));
    // A required update that the check finds installs at once, as its row says.
    EXPECT_EQ(f.updater.checks, QList<bool>{true});
    f.updater.setStatus({Kind::available, "1.2"});
    ASSERT_TRUE(f.presenter.choose("Update to 1.2…"));
    f.updater.setStatus({Kind::failed, "Update failed: boom"});
    ASSERT_TRUE(f.presenter.choose("Retry update"));
    // A retry goes the same way as the first install, so the two choices add up to two applies.
    EXPECT_EQ(f.updater.applies, 2);
}

// A check the owner asked for is answered when it finds nothing to install or cannot ask; what
// it does find, the update rows show.
TEST(MenuBarController, CheckForUpdatesAnswersTheOwner) {
    struct Case {
        const char* name;
        UpdateCheck outcome;
        UpdateStatus after;
        std::optional<QString> alert;
    };
    // The outcome alone does not decide: answered gives an alert when the status is upToDate but
    // none when it is available or failed, because those two have rows of their own in the menu.
    // An unanswered check gives an alert although the status is upToDate, and a skipped one gives
    // none.
    const Case cases[] = {
        {"up to date", UpdateCheck::answered, {Kind::upToDate, {}}, "Tarnix is up to date"},
        {"console unreachable",
         UpdateCheck::unanswered,
         {Kind::upToDate, {}},
         "Couldn’t check for updates"},
        {"a newer version", UpdateCheck::answered, {Kind::available, "1.2"}, std::nullopt},
        {"an update under way", UpdateCheck::skipped, {Kind::updating, "1.2"}, std::nullopt},
        {"a required update failed",
         UpdateCheck::answered,
         {Kind::failed, "Update failed: x"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        f.signIn();
        f.updater.checkResult = c.outcome;
        // Put in place beforehand to stand for what the check leaves behind, since checkResult
        // supplies the outcome alone.
        f.updater.setStatus(c.after);
        ASSERT_TRUE(runTask(f.controller().checkUpdates()));
        // An ASSERT, because the next step reads the first alert and an empty list has none.
        ASSERT_EQ(f.presenter.alerts.size(), c.alert ? 1 : 0);
        if (c.alert) {
            EXPECT_EQ(f.presenter.alerts[0].message, *c.alert);
        }
    }
}

TEST(MenuBarController, HeartbeatIconTable) {
    struct Case {
        const char* name;
        std::function<void(MenuBarFixture&)> setUp;
        IconState expected;
        bool badStanding;
    };
    // The pairs give the order: pause, bad standing, recent job, waiting news. The age limits are
    // exact. Bad standing counts at 43199 seconds and no longer at 43200, which is twelve hours,
    // whereas a job still counts at 15 seconds and not at 16. A job dated in the future does not
    // count as recent, so a clock set back cannot leave the dot on.
    const Case cases[] = {
        {"nothing", [](MenuBarFixture&) {}, IconState::plain, false},
        {"paused", [](MenuBarFixture& f) { f.home.write(pauseMarker, "x"); }, IconState::paused,
         false},
        {"paused beats bad standing",
         [](MenuBarFixture& f) {
             f.home.write(pauseMarker, "");
             f.age(badStanding, 10, "t\njob-idle-timeout\n");
         },
         IconState::paused, false},
        {"bad standing beats serving",
         [](MenuBarFixture& f) {
             f.age(badStanding, 43199, "t\n");
             f.age(lastServed, 1);
         },
         IconState::alert, true},
        {"old bad standing", [](MenuBarFixture& f) { f.age(badStanding, 43200, "t\n"); },
         IconState::plain, false},
        {"served 15 s ago", [](MenuBarFixture& f) { f.age(lastServed, 15); }, IconState::serving,
         false},
        {"served 16 s ago", [](MenuBarFixture& f) { f.age(lastServed, 16); }, IconState::plain,
         false},
        {"served in the future", [](MenuBarFixture& f) { f.age(lastServed, -5); }, IconState::plain,
         false},
        {"serving beats attention",
         [](MenuBarFixture& f) {
             f.age(lastServed, 0);
             f.updater.setStatus({Kind::available, "9"});
         },
         IconState::serving, false},
        {"notice while up to date",
         [](MenuBarFixture& f) { f.updater.setNotice(QStringLiteral("hello")); },
         IconState::attention, false},
        {"updating without notice",
         [](MenuBarFixture& f) {
             // An update under way does not by itself ask for attention; an available one does, as
             // does a notice.
             f.updater.setStatus({Kind::updating, "9"});
         },
         IconState::plain, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        f.signIn();
        c.setUp(f);
        auto& controller = f.controller();
        controller.tickHeartbeat();
        EXPECT_EQ(controller.iconState(), c.expected);
        EXPECT_EQ(controller.badStanding(), c.badStanding);
        // The phase is true after the first beat whatever the state, so a pulse begins with the
        // full dot.
        EXPECT_TRUE(controller.heartbeatPhase());
        // The row and the flag must agree. When a pause wins, the bad standing is hidden from
        // both, although its file is still there.
        EXPECT_EQ(f.presenter.lastMenu().contains(
                      "⚠ Not receiving jobs — this machine stopped responding"),
                  c.badStanding);
    }
}

// Every frame a panel shows it draws again in its own process: by default the icon keeps
// still and changes only with the state.
TEST(MenuBarController, TheIconIsStillUnlessTheOwnerTurnsTheAnimationOn) {
    using P = std::pair<IconState, bool>;
    MenuBarFixture f;
    f.signIn();
    auto& controller = f.controller();
    // Drops what construction drew, so that the list holds only what the beats cause.
    f.presenter.icons.clear();
    controller.tickHeartbeat();
    controller.tickHeartbeat();
    EXPECT_TRUE(f.presenter.icons.isEmpty()) << "plain stays plain without a redraw";

    f.age(lastServed, 0);
    // Four beats, yet a single draw: while the icon is still, a beat draws only if the state has
    // changed since the last one.
    for (int beat = 0; beat < 4; ++beat)
        controller.tickHeartbeat();
    EXPECT_EQ(f.presenter.icons, QList<P>{P(IconState::serving, true)})
        << "serving shows once, at full dot";

    f.presenter.icons.clear();
    f.home.write(pauseMarker, "");
    controller.tickHeartbeat();
    controller.tickHeartbeat();
    // The record of the last job stayed in place under the pause, so removing the marker brings
    // the serving icon back without a new file.
    f.removeStateFile(pauseMarker);
    controller.tickHeartbeat();
    controller.tickHeartbeat();
    EXPECT_EQ(f.presenter.icons, (QList<P>{{IconState::paused, true}, {IconState::serving, true}}));
}

TEST(MenuBarController, AnAnimatedIconPulsesUntilTheDesktopAsksForReducedMotion) {
    using P = std::pair<IconState, bool>;
    MenuBarFixture f;
    f.signIn();
    Settings().store().setBoolean(Settings::Key::animateTrayIcon, true);
    auto& controller = f.controller();
    f.age(lastServed, 0);
    f.presenter.icons.clear();
    // With the animation on, each beat draws; the second value of a pair alternates between the
    // full dot and the dim one.
    for (int beat = 0; beat < 4; ++beat)
        controller.tickHeartbeat();
    EXPECT_EQ(f.presenter.icons, (QList<P>{{IconState::serving, true},
                                           {IconState::serving, false},
                                           {IconState::serving, true},
                                           {IconState::serving, false}}));

    f.presenter.icons.clear();
    f.home.write(pauseMarker, "");
    controller.tickHeartbeat();
    controller.tickHeartbeat();
    EXPECT_EQ(f.presenter.icons, (QList<P>{{IconState::paused, true}}))
        << "a mark without a dot does not pulse";
    f.removeStateFile(pauseMarker);

    // Turned on while the dim beat shows: the full dot once, then stillness.
    f.presenter.icons.clear();
    // Two beats after the pause end on the dim dot, and the assertion makes sure of it. Had the
    // full dot been showing, turning on reduced motion would need no redraw and the next check
    // would show nothing.
    controller.tickHeartbeat();
    controller.tickHeartbeat();
    ASSERT_EQ(f.presenter.icons.last(), P(IconState::serving, false));
    f.presenter.icons.clear();
    f.reducedMotion = true;
    for (int beat = 0; beat < 3; ++beat)
        controller.tickHeartbeat();
    EXPECT_EQ(f.presenter.icons, QList<P>{P(IconState::serving, true)});

    // Reduced motion is lifted in the same step as the owner's switch goes off, so the stillness
    // that follows comes from the setting alone. The full dot is already showing, so not even one
    // redraw is due.
    f.reducedMotion = false;
    Settings().store().setBoolean(Settings::Key::animateTrayIcon, false);
    f.presenter.icons.clear();
    for (int beat = 0; beat < 3; ++beat)
        controller.tickHeartbeat();
    EXPECT_TRUE(f.presenter.icons.isEmpty()) << "the owner turned it off again";
}

// A still icon needs no beat each second: the process sleeps until a state file changes or the
// poll comes, and the beat runs only while the icon pulses.
TEST(MenuBarController, TheIntervalsBeatRunsOnlyWhileTheIconPulses) {
    using namespace std::chrono_literals;
    using P = std::pair<IconState, bool>;
    // Shortens the beat alone, so the other timers do not bring about what this test watches for.
    MenuBarPolicy policy = MenuBarFixture::longTimers();
    policy.heartbeatInterval = 5ms;
    MenuBarFixture f(QDateTime::currentDateTime(), policy);
    f.signIn();
    f.age(lastServed, 0);
    auto& controller = f.controller();
    ASSERT_TRUE(waitUntil([&] { return controller.iconState() == IconState::serving; }));
    EXPECT_FALSE(controller.beatsEachInterval()) << "still by default";

    Settings().store().setBoolean(Settings::Key::animateTrayIcon, true);
    // No beat is called by hand and none runs each interval yet, so the change of the setting
    // itself has to reach the controller.
    ASSERT_TRUE(waitUntil([&] { return controller.beatsEachInterval(); }))
        << "turning it on starts the pulse";
    f.presenter.icons.clear();
    // Three draws without a call from the test show that the beat repeats by itself, and the first
    // two must differ for it to be a pulse.
    EXPECT_TRUE(waitUntil([&] { return f.presenter.icons.size() >= 3; }));
    EXPECT_NE(f.presenter.icons[0], f.presenter.icons[1]);

    f.reducedMotion = true;
    // Assigning the fixture's flag announces nothing, so a beat is called by hand to have it read.
    // The same holds when the flag is cleared below, as by then no beat runs each interval.
    controller.tickHeartbeat();
    EXPECT_FALSE(controller.beatsEachInterval());
    // Stopping must leave the full dot, or the icon would stay dim for as long as it is still.
    EXPECT_EQ(f.presenter.icons.last(), P(IconState::serving, true));
    f.reducedMotion = false;
    controller.tickHeartbeat();
    ASSERT_TRUE(controller.beatsEachInterval());

    f.home.write(pauseMarker, "");
    EXPECT_TRUE(waitUntil([&] { return !controller.beatsEachInterval(); }))
        << "a mark without a dot does not pulse";
    // The interval's beat has stopped by now, so the removal has to be noticed through the file
    // itself before the pulse can start again.
    f.removeStateFile(pauseMarker);
    ASSERT_TRUE(waitUntil([&] { return controller.beatsEachInterval(); }));
    Settings().store().setBoolean(Settings::Key::animateTrayIcon, false);
    EXPECT_TRUE(waitUntil([&] { return !controller.beatsEachInterval(); }));
}

TEST(MenuBarController, HeartbeatRebuildsTheMenuOnlyWhenPauseOrStandingChanges) {
    MenuBarFixture f;
    f.signIn();
    f.agent.serving = true;
    auto& controller = f.controller();
    const auto menus = [&] { return f.presenter.menus.size(); };
    // A running total: it is raised just where a rebuild is due, so a missing rebuild or an extra
    // one shows at the next comparison.
    int count = menus();
    f.age(lastServed, 0);
    controller.tickHeartbeat();
    EXPECT_EQ(menus(), count) << "serving changes only the icon";

    // The three known codes become sentences. An unknown one is shown as it is, cut to 60
    // characters, here 59 z and the ellipsis. A file without a second line gives no detail row.
    // The second entry does not end in a newline, so a last line must count without one.
    const struct {
        QByteArray content;
        std::optional<QString> detail;
    } reasons[] = {
        {"t\npreflight-no-response\n",
         QStringLiteral("It stopped answering readiness checks — trying to self-right.")},
        {"t\njob-idle-timeout",
         QStringLiteral("It took a job and went quiet — trying to self-right.")},
        {"t\nconsole-requested\n",
         QStringLiteral("Recovery requested — restarting the inference engine.")},
        {"t\n" + QByteArray(80, 'z'), QString(59, u'z') + QStringLiteral("…")},
        {"t\n", std::nullopt},
    };
    for (const auto& reason : reasons) {
        SCOPED_TRACE(reason.content.toStdString());
        f.age(badStanding, 1, reason.content);
        controller.tickHeartbeat();
        EXPECT_EQ(menus(), ++count);
        // The file is read again with the same reason; a rebuild follows from a change of the
        // reason and not from the file's presence.
        controller.tickHeartbeat();
        EXPECT_EQ(menus(), count) << "same reason, no rebuild";
        QStringList expected{"⚠ Not receiving jobs — this machine stopped responding"};
        if (reason.detail) expected.append(*reason.detail);
        expected += QStringList{"[Restart serving]", "---", "○ Not serving"};
        const QStringList menu = f.presenter.lastMenu();
        // Compares as many rows as are expected, starting where the varying part begins; the
        // switch row that follows is left open.
        EXPECT_EQ(menu.mid(5, expected.size()), expected);
    }

    // The bad-standing file is still there and recent, but the pause comes first and hides it. The
    // owner did not pause, so the cause is the console.
    f.home.write(pauseMarker, "");
    controller.tickHeartbeat();
    EXPECT_EQ(menus(), ++count);
    EXPECT_FALSE(controller.badStanding());
    EXPECT_EQ(controller.machineState().pausedBy(), PausedBy::console);
    EXPECT_FALSE(
        f.presenter.lastMenu().contains("⚠ Not receiving jobs — this machine stopped responding"));
}

TEST(MenuBarController, CrashLoopCountAndItsResetByABugReport) {
    MenuBarFixture f;
    f.signIn();
    f.controller();
    // The controller installs this callback on the agent. Calling it plays the supervisor's report
    // of how many crashes came in a row.
    ASSERT_TRUE(f.agent.crashLoop);
    f.agent.crashLoop(3);
    const QStringList crashing{"⚠ The agent keeps crashing (3×)", "[Send bug report…]", "---"};
    EXPECT_EQ(f.presenter.lastMenu().mid(5, 3), crashing);

    QStringList menuDuringReport;
    // Takes a copy of the menu while the report is being made, which tells a row removed before
    // the upload from one removed after it.
    f.agent.onBugReport = [&] { menuDuringReport = f.presenter.lastMenu(); };
    f.agent.bugReportResult = QStringLiteral("T-7");
    ASSERT_TRUE(runTask(f.controller().sendBugReport()));
    EXPECT_FALSE(menuDuringReport.contains("[Send bug report…]")) << "removed before the upload";
    // The count is cleared by the report itself; the agent has sent no count of 0 here.
    EXPECT_EQ(f.controller().crashLoopCount(), 0);
    EXPECT_EQ(f.agent.notes, QList<std::optional<QString>>{std::nullopt});
}

// The notice quotes what the agent last complained about, clipped like every menu detail.
TEST(MenuBarController, CrashLoopNoticeQuotesTheAgentsLastErrorLine) {
    MenuBarFixture f;
    f.signIn();
    f.controller();
    // The error is neither the first nor the last line of the log, so it has to be searched for;
    // taking the final line would quote the shutdown message.
    f.home.write(".tarnix/logs/agent-stderr.log",
                 "loading model\nRuntimeError: CUDA out of memory while loading the weights of "
                 "the model on device 0\nshutting down\n");
    f.agent.crashLoop(2);
    // The quote is cut at 60 characters: 59 are kept, the last of them the space after weights,
    // and the ellipsis follows. The quotation marks are added outside that limit.
    const QStringList crashing{"⚠ The agent keeps crashing (2×)",
                               "“RuntimeError: CUDA out of memory while loading the weights …”",
                               "[Send bug report…]"};
    EXPECT_EQ(f.presenter.lastMenu().mid(5, 3), crashing);
    ASSERT_TRUE(runTask(f.controller().sendBugReport()));
    EXPECT_FALSE(f.presenter.lastMenu().join('\n').contains("RuntimeError"));
}

TEST(MenuBarController, BugReportWhileOneIsUnderWayIsDropped) {
    MenuBarFixture f;
    f.agent.bugReportTime = 300ms;
    f.agent.bugReportResult = QStringLiteral("T-1");
    // Not awaited, so this report is still under way when the second one is asked for; the fake
    // agent takes 300 ms over it.
    f.controller().sendBugReport();
    // With a limit of 0 ms the second task has to be finished at once. If it waited for the first,
    // runTask would come back without a value.
    const auto second = runTask(f.controller().sendBugReport(), 0ms);
    ASSERT_TRUE(second.has_value()) << "not queued behind the first";
    EXPECT_EQ(f.agent.notes.size(), 1);

    // The alert marks the end of the first report, after which a new one must be let through
    // again.
    ASSERT_TRUE(waitUntil([&] { return f.presenter.alerts.size() == 1; }));
    ASSERT_TRUE(runTask(f.controller().sendBugReport()));
    EXPECT_EQ(f.agent.notes.size(), 2) << "the next report after the first has finished runs";
    EXPECT_EQ(f.presenter.alerts.size(), 2);
}

TEST(MenuBarController, BugReportResultDialogs) {
    struct Case {
        std::optional<QString> result;
        Alert expected;
        // What the agent gives as the cause when there is no result; left empty in the cases that
        // have one.
        QString failure = {};
    };
    // The result takes three forms. None is a failure, explained by the text in failure. A file
    // URL is a bundle kept on this computer and is shown as a plain path without its scheme. Any
    // other text is the reference of an upload that went through.
    const Case cases[] = {
        {std::nullopt,
         {Alert::Style::warning,
          "Couldn't create a bug report",
          "The Tarnix agent binary wasn't found. Try reinstalling.",
          {"OK"}},
         BugReport::Texts::agentNotFound()},
        {std::nullopt,
         {Alert::Style::warning,
          "Couldn't create a bug report",
          "The agent's diagnostic failed with exit status 3.",
          {"OK"}},
         BugReport::Texts::exitStatus().arg(3)},
        {QStringLiteral("file:///home/a/.tarnix/diag/bundle.tar.gz"),
         {Alert::Style::warning,
          "Couldn't upload — bundle saved locally",
          "We couldn't reach the console, so the diagnostic bundle was saved here instead:\n\n"
          "/home/a/.tarnix/diag/bundle.tar.gz\n\nYou can attach it to a GitHub issue or DM it "
          "to " +
              MenuBarController::supportHandle + ".",
          {"OK"}}},
        {QStringLiteral("T-42"),
         {Alert::Style::informational,
          "Bug report sent",
          "Thanks — your diagnostic bundle was uploaded.\nReference: T-42\n\nIt contains crash "
          "and health telemetry only (no prompts, no API key, no signing key).",
          {"OK"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.value_or("<none>").toStdString());
        MenuBarFixture f;
        f.agent.bugReportResult = c.result;
        f.agent.bugReportFailure = c.failure;
        ASSERT_TRUE(runTask(f.controller().sendBugReport()));
        ASSERT_EQ(f.presenter.alerts.size(), 1);
        EXPECT_EQ(f.presenter.alerts.first(), c.expected);
        EXPECT_EQ(f.presenter.activations, 1);
    }
}

TEST(MenuBarController, ServeSwitchReconciliation) {
    struct Case {
        const char* name;
        AgentCommandResult answer;
        bool agentRunning;
        bool pausedByOwner;
        bool markerBefore;
        // Despite its name, pausedByOwner() also turns true when the console's answer pauses the
        // machine, as the first three cases expect.
        bool expectServing, expectMarker, expectPausedByOwner;
        int starts, stops;
    };
    // The answer is searched for the words paused and serving, in lower case, and paused wins when
    // both occur: "serving is paused" pauses, "Paused?" matches neither. A status other than 0
    // voids the text. A resume starts the agent only if pausedByOwner() was true; a machine
    // stopped for another reason merely loses its marker.
    const Case cases[] = {
        {"console paused", {0, "paused\n"}, true, false, false, false, true, true, 0, 1},
        {"paused while the agent is down",
         {0, "paused"},
         false,
         false,
         false,
         false,
         true,
         true,
         0,
         0},
        {"both words count as paused",
         {0, "serving is paused"},
         true,
         false,
         false,
         false,
         true,
         true,
         0,
         1},
        {"console resumed after our pause",
         {0, "serving\n"},
         false,
         true,
         true,
         true,
         false,
         false,
         1,
         0},
        {"console resumed, not paused by us",
         {0, "serving"},
         false,
         false,
         true,
         false,
         false,
         false,
         0,
         0},
        {"resumed while already running",
         {0, "serving"},
         true,
         true,
         true,
         true,
         false,
         false,
         0,
         0},
        {"failure changes nothing", {2, "paused"}, true, true, true, true, true, true, 0, 0},
        {"neither word", {0, "Paused?"}, true, false, false, true, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        f.signIn();
        f.agent.serving = c.agentRunning;
        f.runner.answers["agent active"] = c.answer;
        auto& controller = f.controller();
        if (c.pausedByOwner) {
            // Reach pausedByOwner through the ordinary path: an accepted pause.
            f.runner.answers["agent pause"] = {0, ""};
            ASSERT_TRUE(runTask(controller.stopServing()));
            // The pause above stopped the agent and counted one stop. Both are reset so that the
            // case's own flag and counts apply.
            f.agent.serving = c.agentRunning;
            f.agent.stops = 0;
        }
        // The marker is set or removed explicitly, because the pause above leaves one of its own.
        if (c.markerBefore)
            f.home.write(pauseMarker, "");
        else
            f.removeStateFile(pauseMarker);
        // Taken once the setup is complete, so that just the reconciliation's rebuilds are
        // counted.
        const int menusBefore = f.presenter.menus.size();
        ASSERT_TRUE(runTask(controller.reconcileServeSwitch()));
        EXPECT_EQ(f.agent.serving, c.expectServing);
        EXPECT_EQ(ServingStatus::isRemotelyPaused(), c.expectMarker);
        EXPECT_EQ(controller.pausedByOwner(), c.expectPausedByOwner);
        EXPECT_EQ(f.agent.starts, c.starts);
        EXPECT_EQ(f.agent.stops, c.stops);
        // Follows the rule of the table: status 0 and one of the two words. Two rebuilds are due
        // even when the machine is resumed while already running, where the agent is neither
        // started nor stopped.
        const bool changed = c.answer.status == 0 && (c.answer.output.contains("paused") ||
                                                      c.answer.output.contains("serving"));
        // The serving assignment rebuilds it once, the reconciliation once more.
        EXPECT_EQ(f.presenter.menus.size(), menusBefore + (changed ? 2 : 0));
        // Without a usable answer nothing carries the agent's flag, which was set by hand above,
        // into the state, so the two are not compared in that case.
        if (changed) {
            EXPECT_EQ(f.state.serving(), c.expectServing);
        }
    }
}

// A check begun while the owner's pause was still going through may read the switch from
// before it: the pause decides, also when it ends before the answer comes.
TEST(MenuBarController, AServeSwitchAnswerBegunDuringTheOwnersSwitchIsIgnored) {
    MenuBarFixture f;
    f.signIn();
    f.agent.serving = true;
    f.runner.answers["agent pause"] = {0, "paused"};
    f.runner.answers["agent active"] = {0, "serving"};
    auto& controller = f.controller();
    ASSERT_TRUE(waitUntil([&] { return f.runner.calls.contains("agent active"); }))
        << "the check at construction is done";
    // A condition that never holds turns the event loop for 50 ms, so the check's answer is dealt
    // with before the commands are held.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    // A held command appears in calls as soon as it is asked but gives no answer until released.
    // This lets the test choose the order in which the two answers arrive.
    f.runner.held = {"agent pause", "agent active"};
    auto pause = controller.stopServing();
    ASSERT_TRUE(waitUntil([&] { return f.runner.calls.contains("agent pause"); }));
    // Begins while the pause is still waiting, so its answer, serving, describes the switch as it
    // was before the pause.
    auto check = controller.reconcileServeSwitch();
    ASSERT_TRUE(waitUntil([&] { return f.runner.calls.count("agent active") == 2; }));
    // Releases the pause alone, so it completes first and the check's answer arrives when no
    // switch is under way. Looking only at that moment would let the stale answer through; what
    // counts is that a switch was under way when the check began.
    f.runner.held.remove("agent pause");
    ASSERT_TRUE(waitUntil([&] { return controller.pausedByOwner(); }));
    f.runner.held.clear();
    ASSERT_TRUE(runTask(std::move(check)));
    EXPECT_TRUE(controller.pausedByOwner());
    EXPECT_TRUE(ServingStatus::isRemotelyPaused()) << "the pause marker stays";
    EXPECT_FALSE(f.agent.serving);
}

// The serve switch's answer may predate a switch the owner made while it was asked: that
// switch decides, and the stale answer changes nothing.
TEST(MenuBarController, AServeSwitchAnswerOvertakenByTheOwnerIsIgnored) {
    // Both directions are tried. In the first the machine starts paused and the late answer says
    // paused, in the second it serves and the answer says serving, so each time the answer
    // contradicts what the owner chooses meanwhile.
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resumed meanwhile" : "paused meanwhile");
        MenuBarFixture f;
        f.signIn();
        f.runner.answers["agent pause"] = {0, "paused"};
        f.runner.answers["agent resume"] = {0, "serving"};
        f.runner.answers["agent active"] = {0, resume ? "paused" : "serving"};
        // Held before the controller is built, because construction queues the first check.
        f.runner.held.insert("agent active");
        auto& controller = f.controller();
        if (resume) {
            ASSERT_TRUE(runTask(controller.stopServing()));
        } else {
            f.agent.serving = true;
        }
        ASSERT_TRUE(waitUntil([&] { return f.runner.calls.contains("agent active"); }))
            << "the check at construction is under way";
        ASSERT_TRUE(runTask(resume ? controller.startServing() : controller.stopServing()));
        // Taken after the owner's switch is through, so a start or stop caused by the late answer
        // shows in the comparison at the end.
        const int starts = f.agent.starts;
        const int stops = f.agent.stops;
        f.runner.held.clear();
        ASSERT_TRUE(waitUntil([&] { return f.runner.calls.count("agent active") == 1; }));
        // The answer must have no visible effect, so there is no condition to wait for. The loop
        // turns for 50 ms to give the answer its chance, and then the checks follow.
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(f.agent.serving, resume);
        EXPECT_EQ(controller.pausedByOwner(), !resume);
        EXPECT_EQ(ServingStatus::isRemotelyPaused(), !resume);
        EXPECT_EQ(f.agent.starts, starts);
        EXPECT_EQ(f.agent.stops, stops);
    }
}

TEST(MenuBarController, PauseAndResumeFromTheMenu) {
    MenuBarFixture f;
    f.signIn();
    f.agent.serving = true;
    f.runner.answers["agent pause"] = {0, "paused\n"};
    f.runner.answers["agent resume"] = {0, "serving\n"};
    auto& controller = f.controller();
    ASSERT_TRUE(f.presenter.choose("Pause serving"));
    ASSERT_TRUE(waitUntil([&] { return controller.pausedByOwner(); }));
    // The pause has to arrive in each place that records it: the agent stops, the marker file
    // appears, the application state follows and the menu offers to resume.
    EXPECT_FALSE(f.agent.serving);
    EXPECT_TRUE(ServingStatus::isRemotelyPaused());
    EXPECT_FALSE(f.state.serving());
    EXPECT_TRUE(f.presenter.lastMenu().contains("[Resume serving]"));

    ASSERT_TRUE(f.presenter.choose("Resume serving"));
    ASSERT_TRUE(waitUntil([&] { return !controller.pausedByOwner(); }));
    EXPECT_TRUE(f.agent.serving);
    EXPECT_FALSE(ServingStatus::isRemotelyPaused());
    EXPECT_TRUE(f.presenter.lastMenu().contains("[Pause serving]"));
    EXPECT_TRUE(f.presenter.alerts.isEmpty());
}

// A second press of what already stands changes nothing and asks the console nothing, even
// where the console would refuse the repeat.
TEST(MenuBarController, ARepeatOfWhatAlreadyStandsIsANoOp) {
    MenuBarFixture f;
    f.signIn();
    f.agent.serving = true;
    f.runner.answers["agent pause"] = {0, "paused\n"};
    f.runner.answers["agent resume"] = {0, "serving\n"};
    auto& controller = f.controller();
    ASSERT_TRUE(runTask(controller.stopServing()));
    ASSERT_TRUE(controller.pausedByOwner());
    // From here on a repeated pause that reached the console would be refused with status 1 and
    // raise an alert, so a request that should not be made shows both in the count of calls and in
    // the alerts.
    f.runner.answers["agent pause"] = {1, "already paused"};
    ASSERT_TRUE(runTask(controller.stopServing()));
    EXPECT_EQ(f.runner.calls.count("agent pause"), 1);
    EXPECT_EQ(f.agent.stops, 1);

    ASSERT_TRUE(runTask(controller.startServing()));
    ASSERT_TRUE(f.agent.serving);
    // The same for the other direction: a second resume would be refused, and the agent would be
    // started twice.
    f.runner.answers["agent resume"] = {1, "already serving"};
    ASSERT_TRUE(runTask(controller.startServing()));
    EXPECT_EQ(f.runner.calls.count("agent resume"), 1);
    EXPECT_EQ(f.agent.starts, 1);
    EXPECT_TRUE(f.presenter.alerts.isEmpty());
}

// While the console is asked, the switch is not offered a second time and the menu says why.
TEST(MenuBarController, APauseUnderWayShowsApplyingInPlaceOfTheSwitch) {
    MenuBarFixture f;
    f.signIn();
    f.agent.serving = true;
    f.runner.answers["agent pause"] = {0, "paused\n"};
    // Keeps the pause between its request and its answer, so the menu of that stretch can be
    // looked at.
    f.runner.held.insert("agent pause");
    auto& controller = f.controller();
    ASSERT_TRUE(f.presenter.choose("Pause serving"));
    ASSERT_TRUE(waitUntil([&] { return f.runner.calls.contains("agent pause"); }));
    QStringList menu = f.presenter.lastMenu();
    EXPECT_TRUE(menu.contains("Applying…")) << menu.join(u'|').toStdString();
    EXPECT_FALSE(menu.contains("[Pause serving]"));
    EXPECT_FALSE(menu.contains("[Resume serving]"));

    f.runner.held.clear();
    ASSERT_TRUE(waitUntil([&] { return controller.pausedByOwner(); }));
    // The flag can turn before the last rebuild is done, so events still queued are run before the
    // menu is read.
    QCoreApplication::processEvents();
    menu = f.presenter.lastMenu();
    EXPECT_FALSE(menu.contains("Applying…"));
    EXPECT_TRUE(menu.contains("[Resume serving]"));
}

TEST(MenuBarController, ServeSwitchFailuresShowTheErrorAndChangeNothing) {
    struct Case {
        const char* command;
        AgentCommandResult answer;
        Alert expected;
        // Keeps the command's output as it came, blanks and newlines included, whereas the alert
        // shows it trimmed.
        QString logLine;
    };
    // The alert's text depends on both status and output. Blank output leaves just the exit number
    // to report. Status 1 with text is a refusal by the console, except when the text says that
    // the console can't be reached, which becomes advice about the connection. Status -1 with text
    // is reported as the agent's own error.
    const Case cases[] = {
        {"agent pause",
         {2, "\n"},
         {Alert::Style::warning, "Couldn’t pause serving", "The agent failed (exit 2).", {"OK"}},
         "tarnix: pause failed (status 2): \n"},
        {"agent resume",
         {2, "  \n"},
         {Alert::Style::warning, "Couldn’t resume serving", "The agent failed (exit 2).", {"OK"}},
         "tarnix: resume failed (status 2):   \n"},
        {"agent resume",
         {-1, "Tarnix binary not found"},
         {Alert::Style::warning,
          "Couldn’t resume serving",
          "The agent reported an error: Tarnix binary not found",
          {"OK"}},
         "tarnix: resume failed (status -1): Tarnix binary not found"},
        {"agent pause",
         {1, "\n  console said no: 409 \n"},
         {Alert::Style::warning,
          "Couldn’t pause serving",
          "The console refused: console said no: 409",
          {"OK"}},
         "tarnix: pause failed (status 1): \n  console said no: 409 \n"},
        {"agent resume",
         {1, "cannot reach the console: Connection refused"},
         {Alert::Style::warning,
          "Couldn’t resume serving",
          "The console can't be reached — check this computer's connection, then try again.",
          {"OK"}},
         "tarnix: resume failed (status 1): cannot reach the console: Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.informative.toStdString());
        MenuBarFixture f;
        QStringList log;
        SystemLog::setSink([&](const QString& line) { log.append(line); });
        f.signIn();
        f.agent.serving = true;
        // With the agent running and the marker in place, neither a pause nor a resume counts as
        // already done, so both are really asked of the console and can fail.
        f.home.write(pauseMarker, "");
        f.runner.answers[c.command] = c.answer;
        auto& controller = f.controller();
        const bool pause = QString(c.command) == "agent pause";
        ASSERT_TRUE(runTask(pause ? controller.stopServing() : controller.startServing()));
        // Detaches the sink before the case ends, because its lambda refers to the local list.
        SystemLog::setSink({});
        ASSERT_EQ(f.presenter.alerts.size(), 1);
        EXPECT_EQ(f.presenter.alerts.first(), c.expected);
        EXPECT_EQ(log, QStringList{c.logLine});
        EXPECT_TRUE(f.agent.serving);
        EXPECT_EQ(f.agent.starts + f.agent.stops, 0);
        EXPECT_TRUE(ServingStatus::isRemotelyPaused());
        // The marker was there before the attempt, so the refused switch must not claim it as the
        // owner's.
        EXPECT_FALSE(controller.pausedByOwner());
    }
}

TEST(MenuBarController, RestartServingStopsThenStarts) {
    MenuBarFixture f;
    f.signIn();
    // The failed provision is what puts the restart row into the menu.
    f.age(provision, 5, R"({"phase":"failed"})");
    f.agent.serving = true;
    // A switch that takes 100 ms leaves time to look at the menu while the restart is under way.
    f.agent.switchTime = std::chrono::milliseconds(100);
    auto& controller = f.controller();
    ASSERT_TRUE(f.presenter.choose("Restart serving"));
    // Under way, neither it nor the switch is offered again; a second press adds nothing.
    const QStringList during = f.presenter.lastMenu();
    EXPECT_FALSE(during.contains("[Restart serving]")) << during.join(u'|').toStdString();
    EXPECT_FALSE(during.contains("[Start serving]"));
    EXPECT_FALSE(during.contains("[Pause serving]"));
    EXPECT_TRUE(during.contains("Applying…"));
    // Called directly, because the row is gone from the menu and cannot be chosen there.
    controller.perform(MenuModel::Action::restartServing);
    EXPECT_EQ(f.agent.stops, 1);
    // The provision file still says failed, so the row comes back once both halves, the stop and
    // the start, are through. Its return is what marks the end.
    ASSERT_TRUE(waitUntil([&] { return f.presenter.lastMenu().contains("[Restart serving]"); }));
    EXPECT_EQ(f.agent.stops, 1);
    EXPECT_EQ(f.agent.starts, 1);
    EXPECT_TRUE(f.state.serving());
}

// A hold of the owner's shows at once, not only once the agent it stops has stopped.
TEST(MenuBarController, AHoldShowsWhileTheAgentItStopsIsStopping) {
    MenuBarFixture f;
    f.signIn();
    f.agent.serving = true;
    f.agent.switchTime = std::chrono::milliseconds(100);
    auto& controller = f.controller();
    // The task is kept and not awaited: it has already recorded the hold and asked the agent to
    // stop, and the menu is read before the stop is complete.
    auto hold = controller.holdServing(ServingHold::onBattery);
    ASSERT_TRUE(f.agent.serving) << "still stopping";
    const QStringList menu = f.presenter.lastMenu();
    EXPECT_TRUE(menu.contains("○ Paused — on battery")) << menu.join(u'|').toStdString();
    EXPECT_FALSE(menu.contains("● Serving"));
    // Run to its end so that nothing is still under way on the fixture when the test is over.
    ASSERT_TRUE(runTask(std::move(hold)));
}

TEST(MenuBarController, WindowsQuitAndProfile) {
    MenuBarFixture f;
    Settings().store().setText(Settings::Key::consoleBaseUrl, "http://127.0.0.1:9/console");
    auto& controller = f.controller();
    controller.openProfile();
    // There is no handle to build an address from while nobody is signed in.
    EXPECT_TRUE(f.presenter.urls.isEmpty()) << "signed out: nothing to open";
    ASSERT_TRUE(f.presenter.choose("Sign in with ATProto…"));
    f.signIn("bob.example.com");
    ASSERT_TRUE(f.presenter.choose("Open Tarnix…"));
    EXPECT_EQ(f.presenter.windows, (QList<AppWindow>{AppWindow::welcome, AppWindow::main}));
    controller.openProfile();
    // The address is the console's base followed by /u/ and the handle.
    EXPECT_EQ(f.presenter.urls, QList<QUrl>{QUrl("http://127.0.0.1:9/console/u/bob.example.com")});
    // The handle has to stay one segment of the path. Its slashes become %2F, the question mark
    // %3F and the equals sign %3D, so it neither leads out of /u/ nor adds a query.
    f.signIn("../../admin?x=1");
    controller.openProfile();
    EXPECT_EQ(f.presenter.urls.last().toString(QUrl::FullyEncoded),
              "http://127.0.0.1:9/console/u/..%2F..%2Fadmin%3Fx%3D1");
    Settings().store().setText(Settings::Key::consoleBaseUrl, "not a url at all");
    controller.openProfile();
    // A base address that makes no usable URL opens nothing, so the count stays at the two from
    // before.
    EXPECT_EQ(f.presenter.urls.size(), 2);
    ASSERT_TRUE(f.presenter.choose("Quit Tarnix"));
    EXPECT_EQ(f.presenter.terminations, 1);
}

// The dialog says what the uninstall leaves behind and where, and offers to remove that too.
TEST(MenuBarController, UninstallConfirmation) {
    // The answer is the index of the button pressed: 0 uninstalls, 1 also removes the owner's
    // files and 2 cancels.
    const struct {
        const char* name;
        int answer;
        bool confirmed, ownerFilesRemoved;
    } cases[] = {
        {"cancelled", 2, false, false},
        {"uninstalled, settings kept", 0, true, false},
        {"uninstalled with the settings", 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        f.agent.serving = true;
        // Storing a setting creates TarnixShell.json, one of the files checked further down.
        Settings().store().setText(Settings::Key::machineLabel, "lab");
        f.home.write(".config/tarnix/earnings-history.tsv", "2027-01-01T00:00:00Z\t5\n");
        // A copy that was set aside counts as one of the owner's files and goes with them. The
        // notes beside it are not on that list, so the folder must not be removed as a whole.
        f.home.write(".config/tarnix/earnings-history.tsv.broken-20270101T000000Z", "x");
        f.home.write(".config/tarnix/notes.txt", "the owner's own");
        f.presenter.alertAnswers = {c.answer};
        ASSERT_TRUE(runTask(f.controller().confirmUninstall()));
        ASSERT_EQ(f.presenter.alerts.size(), 1);
        const Alert& alert = f.presenter.alerts.first();
        EXPECT_EQ(alert.style, Alert::Style::critical);
        EXPECT_EQ(alert.message, "Uninstall Tarnix?");
        EXPECT_TRUE(alert.informative.startsWith("This deregisters this machine (removes its "
                                                 "provider record from your PDS)"));
        EXPECT_TRUE(alert.informative.contains("are not touched. This cannot be undone.\n\n"
                                               "These stay unless you remove them too: your "
                                               "settings and earnings history in "
                                               "~/.config/tarnix. The log stays in the journal "
                                               "(journalctl --user -t tarnix-shell)"))
            << alert.informative.toStdString();
        EXPECT_EQ(
            alert.buttons,
            QStringList({"Uninstall", "Uninstall and remove settings and history", "Cancel"}));
        EXPECT_EQ(alert.defaultButton, 2) << "Return cancels";
        EXPECT_EQ(f.presenter.activations, 1);
        for (const char* file :
             {".config/tarnix/TarnixShell.json", ".config/tarnix/earnings-history.tsv",
              ".config/tarnix/earnings-history.tsv.broken-20270101T000000Z"})
            EXPECT_EQ(QFile::exists(f.home.file(file)), !c.ownerFilesRemoved) << file;
        EXPECT_TRUE(QFile::exists(f.home.file(".config/tarnix/notes.txt")))
            << "a file that is not ours stays";
        const bool confirmed = c.confirmed;
        // A cancelled dialog must leave no trace: the agent goes on, no script is fetched or run,
        // nothing is trashed and the application stays open.
        EXPECT_EQ(f.agent.stops, confirmed ? 1 : 0);
        // With no address stored, the script is asked of the default console, and just once.
        EXPECT_EQ(f.uninstalledFrom,
                  confirmed ? QStringList{Settings::defaultConsoleBaseUrl} : QStringList());
        EXPECT_EQ(f.ranScripts, confirmed ? QList<QByteArray>{"exit 0\n"} : QList<QByteArray>());
        EXPECT_EQ(f.trashed, confirmed ? 1 : 0);
        EXPECT_EQ(f.presenter.terminations, confirmed ? 1 : 0);
    }
}

// A packaged copy names the package manager's command, removes only the owner's own setup
// when asked (the script and the local removal run), and leaves its files to the package.
TEST(MenuBarController, APackagedCopyLeavesItsProgramToThePackageManager) {
    for (const int answer : {2, 0}) {
        SCOPED_TRACE(answer);
        MenuBarFixture f;
        f.packaged = true;
        f.presenter.alertAnswers = {answer};
        ASSERT_TRUE(runTask(f.controller().confirmUninstall()));
        ASSERT_EQ(f.presenter.alerts.size(), 1);
        const Alert& alert = f.presenter.alerts.first();
        EXPECT_EQ(alert.message, "Uninstall Tarnix?");
        EXPECT_TRUE(alert.informative.contains("run sudo apt remove tarnix-shell."))
            << alert.informative.toStdString();
        EXPECT_EQ(alert.buttons, QStringList({"Deregister and remove my files",
                                              "Deregister and remove my files, settings and "
                                              "history",
                                              "Cancel"}));
        EXPECT_EQ(alert.defaultButton, 2) << "Return cancels";
        // Of the two answers tried, 0 confirms and 2 cancels. The script runs and the application
        // quits in both kinds of installation; what differs for a package is that nothing is
        // trashed.
        const bool confirmed = answer == 0;
        EXPECT_EQ(f.ranScripts, confirmed ? QList<QByteArray>{"exit 0\n"} : QList<QByteArray>());
        EXPECT_EQ(f.trashed, 0) << "the package's files are the package manager's";
        EXPECT_EQ(f.presenter.terminations, confirmed ? 1 : 0);
    }

    MenuBarFixture f;
    f.packaged = true;
    f.presenter.alertAnswers = {0};
    ASSERT_TRUE(runTask(f.controller().checkUpdates()));
    // The updater is not asked at all, because a packaged copy cannot install what it would find;
    // the dialog names the package manager's commands instead.
    EXPECT_TRUE(f.updater.checks.isEmpty());
    ASSERT_EQ(f.presenter.alerts.size(), 1);
    EXPECT_EQ(f.presenter.alerts[0].message, "Updates come through the package manager");
    EXPECT_TRUE(f.presenter.alerts[0].informative.contains("sudo apt update && sudo apt upgrade"));

    // The counterpart: a copy that is not packaged does ask the updater, so the difference above
    // comes from the flag.
    MenuBarFixture own;
    own.presenter.alertAnswers = {0};
    ASSERT_TRUE(runTask(own.controller().checkUpdates()));
    EXPECT_EQ(own.updater.checks.size(), 1);
    for (const Alert& alert : own.presenter.alerts)
        EXPECT_NE(alert.message, "Updates come through the package manager");
}

TEST(MenuBarController, FailedUninstallKeepsTheApplicationAndSaysWhy) {
    struct Case {
        const char* name;
        UninstallScript script;
        std::optional<QString> runFailure;
        // How the alert begins: the reason with its first letter in upper case and a full stop
        // added at its end.
        const char* reason;
        bool agentStopped;
    };
    // The first two cases fail before a script is at hand, so the agent is left alone. The third
    // has its script and fails while running it, after the agent was stopped for it, so the agent
    // has to be started again.
    const Case cases[] = {
        {"console unreachable",
         {std::nullopt, "couldn't download the uninstall script (Connection refused)"},
         std::nullopt,
         "Couldn't download the uninstall script (Connection refused).",
         false},
        {"not 2xx",
         {std::nullopt, "the console answered HTTP 503"},
         std::nullopt,
         "The console answered HTTP 503.",
         false},
        {"script failed",
         {QByteArray("exit 3\n"), {}},
         "the uninstall script failed with exit status 3: no network",
         "The uninstall script failed with exit status 3: no network.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        f.agent.serving = true;
        f.uninstallScript = c.script;
        f.uninstallFailure = c.runFailure;
        f.presenter.alertAnswers = {0};
        ASSERT_TRUE(runTask(f.controller().confirmUninstall()));
        EXPECT_EQ(f.trashed, 0);
        EXPECT_EQ(f.presenter.terminations, 0);
        EXPECT_EQ(f.agent.stops, c.agentStopped ? 1 : 0);
        EXPECT_EQ(f.agent.starts, c.agentStopped ? 1 : 0) << "stopped for the script, then back";
        // Whichever step failed, the machine ends as it began, serving according to both the agent
        // and the state.
        EXPECT_TRUE(f.agent.serving);
        EXPECT_TRUE(f.state.serving());
        ASSERT_EQ(f.presenter.alerts.size(), 2) << "the confirmation, then one failure alert";
        const Alert& failure = f.presenter.alerts.last();
        EXPECT_EQ(failure.style, Alert::Style::warning);
        EXPECT_EQ(failure.message, "Couldn’t uninstall Tarnix");
        EXPECT_TRUE(failure.informative.startsWith(c.reason)) << failure.informative.toStdString();
        EXPECT_EQ(failure.buttons, QStringList{"OK"});
    }
}

TEST(MenuBarController, WelcomeAtStartUp) {
    struct Case {
        const char* name;
        // Having been seen keeps the window closed. Otherwise it opens if something is lacking:
        // with a session in place, missing models, a missing runtime or refused serving are each
        // enough on their own.
        bool seen, session, models, runtime, paused;
        bool shows;
    };
    // The agent has not been started when this runs: whether it serves decides nothing.
    const Case cases[] = {
        {"first run", false, false, false, false, false, true},
        {"seen before", true, false, false, false, false, false},
        {"everything in place", false, true, true, true, false, false},
        {"no models", false, true, false, true, false, true},
        {"no runtime", false, true, true, false, false, true},
        {"serving refused", false, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        Settings().store().setBoolean(Settings::Key::onboardingSeen, c.seen);
        if (c.session) f.signIn();
        f.modelsConfigured = c.models;
        // A small executable script stands in for the interpreter, at the place where the runtime
        // is looked for.
        if (c.runtime) f.home.script(".tarnix/python/bin/python", "exit 0\n");
        ServingStatus::setOwnerPaused(c.paused);
        f.agent.serving = false;
        f.controller().showWelcomeIfNeeded();
        EXPECT_EQ(f.presenter.windows.contains(AppWindow::welcome), c.shows);
    }
}

TEST(MenuBarController, PollReloadsTheSessionAndSignOutClearsIt) {
    MenuBarFixture f;
    auto& controller = f.controller();
    // Written once the controller exists, so the session cannot come from its construction and the
    // poll has to find it. The same goes for the agent's flag set next.
    f.home.write(".tarnix/session.json", R"({"did":"did:plc:z","handle":"zed.test"})");
    f.agent.serving = true;
    ASSERT_TRUE(runTask(controller.poll()));
    ASSERT_TRUE(f.state.session());
    EXPECT_EQ(f.state.session()->handle, "zed.test");
    EXPECT_TRUE(f.state.serving());
    EXPECT_EQ(f.presenter.lastMenu().first(), "Signed in as zed.test");

    // Signing out also stops the agent and deletes the session's file. If the file stayed, the
    // next poll would read it and sign the machine in again.
    ASSERT_TRUE(runTask(controller.signOut()));
    EXPECT_FALSE(f.agent.serving);
    EXPECT_FALSE(f.state.session());
    EXPECT_FALSE(QFile::exists(f.home.file(".tarnix/session.json")));
    EXPECT_EQ(f.presenter.lastMenu().first(), "Welcome to Tarnix");
}

TEST(MenuBarController, TimersDriveHeartbeatPollAndReconciliation) {
    using namespace std::chrono_literals;
    // The three intervals are short and nothing is ticked by hand, so what the waits below see
    // comes from the timers.
    MenuBarFixture f(QDateTime::currentDateTime(), MenuBarPolicy{20ms, 30ms, 10ms});
    f.runner.answers["agent active"] = {0, "paused"};
    auto& controller = f.controller();
    f.home.write(".tarnix/session.json", R"({"did":"did:plc:z","handle":"zed.test"})");
    EXPECT_TRUE(waitUntil([&] { return controller.iconState() == IconState::paused; }));
    EXPECT_TRUE(waitUntil([&] { return f.state.session().has_value(); }));
    // Construction already queues one check, so it takes a second to show that the timer repeats
    // it.
    EXPECT_TRUE(waitUntil([&] { return f.runner.calls.count("agent active") >= 2; }));
    EXPECT_TRUE(controller.pausedByOwner());
}

// In the terminal nothing pulses: the state files' own changes drive the beat, and the poll
// shows what only time changes.
TEST(MenuBarController, WithoutAPulseTheStateFilesDriveTheHeartbeat) {
    using namespace std::chrono_literals;
    MenuBarPolicy quiet = MenuBarFixture::longTimers();
    // The first beat comes at the first turn of the loop, not amid the changes below.
    quiet.heartbeatInterval = 0ms;
    quiet.beatOnChange = true;
    MenuBarFixture f(QDateTime::currentDateTime(), quiet);
    f.signIn();
    // Makes sure that the folder of the state files exists when the controller starts, so that
    // changes in it can be watched from the beginning.
    f.home.write(".tarnix/placeholder", "");
    auto& controller = f.controller();

    f.home.write(pauseMarker, "");
    ASSERT_TRUE(waitUntil([&] { return controller.iconState() == IconState::paused; }));
    // Each change waits until the one before it has reached the icon, so that a single beat cannot
    // answer for two of them.
    f.removeStateFile(pauseMarker);
    ASSERT_TRUE(waitUntil([&] { return controller.iconState() == IconState::plain; }));
    f.age(lastServed, 0);
    ASSERT_TRUE(waitUntil([&] { return controller.iconState() == IconState::serving; }));

    // The file arrived whole and backdated, in one report, which the serving icon answered.
    const auto drawn = f.presenter.icons.size();
    waitUntil([] { return false; }, 150ms);
    EXPECT_EQ(f.presenter.icons.size(), drawn) << "no beat while nothing changes";
}

TEST(MenuBarController, WithoutAPulseAServeGrowingOldShowsAtThePoll) {
    using namespace std::chrono_literals;
    // The first interval is the poll's and stays short, as the poll is what this test relies on;
    // the hour keeps the serve switch from being asked again.
    MenuBarPolicy quiet{20ms, 1h, 10ms};
    quiet.beatOnChange = true;
    MenuBarFixture f(QDateTime::currentDateTime(), quiet);
    f.signIn();
    f.age(lastServed, 0);
    auto& controller = f.controller();
    ASSERT_TRUE(waitUntil([&] { return controller.iconState() == IconState::serving; }));

    // Only the clock moves and no file changes, so no report of a change can bring a beat. One
    // second past the limit makes the job too old to count as recent.
    f.clock.advance(static_cast<qint64>(ServingStatus::recentServeSeconds) + 1);
    EXPECT_TRUE(waitUntil([&] { return controller.iconState() == IconState::plain; }));
}

// The session usually arrives after the controller's first refresh has found none: at launch
// (the start task loads it), at sign-in, or when another process pairs. Each arrival brings a
// status request at once, long before the earnings timer; an equal session re-read by the
// poll does not.
TEST(MenuBarController, AStatusRefreshFollowsEachSessionArrival) {
    using namespace std::chrono_literals;
    MenuBarFixture f;
    LoopbackHttpServer console;
    // The figure in the answer is what the test waits for later, so a match proves that the answer
    // was received and also applied.
    console.setResponse({200, R"({"earned24h": 42})"});
    const QByteArray session =
        R"({"did":"did:plc:z","handle":"zed.test","apiKey":"k","apiBase":")" +
        console.baseUrl().toUtf8() + R"("})";
    f.home.write(".tarnix/session.json", session);
    auto& controller = f.controller();
    // Runs what construction has queued. The file is on disk but the state holds no session yet,
    // so no request may go out.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(console.requests().isEmpty());

    f.state.setSession(SessionStore::load());
    EXPECT_TRUE(waitUntil([&] { return f.state.creditsLast24h() == 42; }, 5s));
    EXPECT_EQ(console.requests().size(), 1);

    // Both polls read the same file and find a session equal to the one in place, which is no
    // arrival.
    ASSERT_TRUE(runTask(controller.poll()));
    ASSERT_TRUE(runTask(controller.poll()));
    QCoreApplication::sendPostedEvents();
    // The wait is for something that must not happen, so it lasts its whole 200 ms when the test
    // passes.
    EXPECT_FALSE(waitUntil([&] { return console.requests().size() > 1; }, 200ms));

    ASSERT_TRUE(runTask(controller.signOut()));
    // A different figure tells the second answer from the first.
    console.setResponse({200, R"({"earned24h": 43})"});
    f.home.write(".tarnix/session.json", session);
    // The session is the same as before, but the state had none in between, so it counts as an
    // arrival again and brings the second request.
    ASSERT_TRUE(runTask(controller.poll()));
    // Until the answer is applied: a test that ends with the read in flight leaks its reply.
    EXPECT_TRUE(waitUntil([&] { return f.state.creditsLast24h() == 43; }, 5s));
    EXPECT_EQ(console.requests().size(), 2);
}

TEST(MenuBarController, AChangedScheduleReachesTheMenuWithoutAnyOtherEvent) {
    MenuBarFixture f;
    f.signIn();
    f.agent.serving = true;
    f.controller();
    // An assignment rebuilds the menu, so the row is known to read serving before the schedule
    // changes.
    f.state.setServing(true);
    ASSERT_TRUE(f.presenter.lastMenu().contains("● Serving"));

    // Written straight to the settings, with no beat and no change to the state, so the settings'
    // own report of the change has to rebuild the menu. The hours in the expected row are not set
    // here and so are the default ones.
    UserDefaults().setBoolean(Settings::Key::scheduleLimited, true);
    EXPECT_TRUE(waitUntil(
        [&] { return f.presenter.lastMenu().contains("○ Idle — serves 10:00 PM–8:00 AM"); }));
}

namespace {

// Lists the copies set aside next to the settings file. Their names end differently each time, so
// they are matched by pattern.
QStringList settingsCopies() {
    return QDir(QFileInfo(UserDefaults::standardPath()).absolutePath())
        .entryList({"TarnixShell.json.broken-*"}, QDir::Files);
}

// The copy the next write made of a file cut short.
QString breakSettingsAndWrite() {
    const QString path = UserDefaults::standardPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Neither the string nor the object is closed, so the text cannot be parsed as JSON.
    file.write("{\"machineLabel\": \"cut off");
    file.close();
    // Copies left by an earlier call are still in the folder. Taking them out of the later list
    // leaves the one made by this write, so the function can be used twice in a test.
    const QStringList before = settingsCopies();
    EXPECT_TRUE(UserDefaults().setBoolean(Settings::Key::onboardingSeen, true));
    QStringList copies = settingsCopies();
    copies.removeIf([&](const QString& name) { return before.contains(name); });
    EXPECT_EQ(copies.size(), 1);
    // If no copy was made, value(0) gives an empty name where an index would be out of range; the
    // expectation above has reported it by then.
    return QFileInfo(path).absolutePath() + "/" + copies.value(0);
}

} // namespace

// A settings file that could not be read and was moved aside is named to the owner once, with
// where the copy is, whether it was set aside before the controller started or after.
TEST(MenuBarController, SettingsSetAsideAreToldOnceWithTheCopy) {
    MenuBarFixture f;
    f.signIn();
    // Done before the controller exists, so the alert has to come from what it finds when it
    // starts.
    const QString atLaunch = breakSettingsAndWrite();
    f.controller();
    ASSERT_TRUE(waitUntil([&] { return f.presenter.alerts.size() == 1; }));
    EXPECT_EQ(f.presenter.alerts[0].message, "Your settings couldn’t be read");
    EXPECT_TRUE(f.presenter.alerts[0].informative.contains(atLaunch))
        << f.presenter.alerts[0].informative.toStdString();

    ASSERT_TRUE(UserDefaults().setBoolean(Settings::Key::onboardingSeen, false));
    // The controller is running this time, so it has to learn of the new copy while it works.
    const QString later = breakSettingsAndWrite();
    // The second alert is recognised by the path in it, so the two copies need different names.
    ASSERT_NE(later, atLaunch);
    ASSERT_TRUE(waitUntil([&] { return f.presenter.alerts.size() == 2; }));
    EXPECT_TRUE(f.presenter.alerts[1].informative.contains(later));
    EXPECT_FALSE(waitUntil([&] { return f.presenter.alerts.size() > 2; }, 200ms))
        << "each copy is told once";
}
