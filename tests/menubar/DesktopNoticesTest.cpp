/*
 * Feeds DesktopNotices series of events and checks which notices reach its sink. A Notices bundle
 * wires the object under test to a recording sink and to a replaceable last agent line, so a test
 * calls an event method several times and then reads the recorded list. The object remembers
 * earlier events, so the expected lists are mostly shorter than the inputs: a repeat produces
 * nothing. For that reason each test, and each table case, starts from its own Notices.
 */
#include "core/menubar/DesktopNotices.h"

#include <functional>
#include <gtest/gtest.h>
#include <QList>

namespace {

// Keeps the notices in the order they were raised, so a test can check their number as well as
// their sequence.
struct RecordingSink final : NoticeSink {
    void notify(const DesktopNotice& notice) override { notices.append(notice); }
    QStringList summaries() const {
        QStringList out;
        for (const DesktopNotice& n : notices)
            out.append(n.summary);
        return out;
    }
    QList<DesktopNotice> notices;
};

// The member order matters: members are initialised in the order they are declared, and notices is
// built from the two above it.
struct Notices {
    RecordingSink sink;
    std::optional<QString> lastLine = QStringLiteral("panic: out of memory");
    // The lambda reads lastLine when it is called, so a test can change the line between two
    // events. It captures this, so a Notices must stay where it was built: the lambda of a copy
    // would still read the original.
    DesktopNotices notices{sink, [this] { return lastLine; }};
};

const QString crashing = QStringLiteral("The Tarnix agent keeps crashing");

} // namespace

TEST(DesktopNotices, CrashLoopOncePerRunWithTheAgentsLastLine) {
    Notices n;
    // The supervisor reports every crash from the third on; a healthy run starts a new count.
    for (const int count : {3, 4, 5, 3, 4})
        n.notices.crashLoop(count);
    // Five calls give two notices: the first 3 raises one, 4 and 5 belong to the same run, the
    // second 3 begins a new run and raises another, and the last 4 adds nothing.
    ASSERT_EQ(n.sink.summaries(), QStringList({crashing, crashing}));
    EXPECT_EQ(n.sink.notices[0].body, "It stopped 3 times in a row; Tarnix keeps restarting it.\n"
                                      "Last message: panic: out of memory");
    EXPECT_EQ(n.sink.notices[0].urgency, DesktopNotice::Urgency::critical);

    // Without a last line the body ends after its first sentence, with no empty message row.
    n.lastLine.reset();
    n.notices.crashLoop(3);
    ASSERT_EQ(n.sink.notices.size(), 3);
    EXPECT_EQ(n.sink.notices[2].body, "It stopped 3 times in a row; Tarnix keeps restarting it.");

    // 500 characters go in while the whole body, fixed text included, must stay under 300; the
    // bound leaves the exact cut open.
    n.lastLine = QString(500, QLatin1Char('x'));
    n.notices.crashLoop(3);
    EXPECT_LT(n.sink.notices.last().body.size(), 300) << "a long line is shortened";
}

TEST(DesktopNotices, BadStandingOnEntryOnly) {
    Notices n;
    // The notices come at the two changes from false to true, at the second and the fifth value.
    // The repeated true is silent, and so is the return to false.
    for (const bool in : {false, true, true, false, true})
        n.notices.badStanding(in);
    EXPECT_EQ(n.sink.summaries(), QStringList({"Not receiving jobs", "Not receiving jobs"}));
}

TEST(DesktopNotices, EachUpdateVersionOnceAndEachFailure) {
    Notices n;
    using K = UpdateStatus::Kind;
    // Traced in order: 1.2.0 gives the first notice and its repeat none, updating is silent, and
    // the failure gives the second. 1.2.0 offered again stays silent, so a failure does not forget
    // the announced version. 1.3.0 gives the third and none when it turns from available to
    // required; 2.0.0 gives the fourth and the second failure the fifth.
    const UpdateStatus steps[] = {
        {K::upToDate, {}},
        {K::available, "1.2.0"},
        {K::available, "1.2.0"},
        {K::updating, "1.2.0"},
        {K::failed, "Update failed: download failed (HTTP 500)"},
        {K::available, "1.2.0"},
        {K::available, "1.3.0"},
        {K::required, "1.3.0"},
        {K::required, "2.0.0"},
        {K::failed, "Update failed: not signed"},
    };
    for (const UpdateStatus& s : steps)
        n.notices.updateStatus(s);
    EXPECT_EQ(n.sink.summaries(),
              QStringList({"Tarnix 1.2.0 is available", "Tarnix couldn’t update",
                           "Tarnix 1.3.0 is available", "Tarnix 2.0.0 is required",
                           "Tarnix couldn’t update"}));
    EXPECT_EQ(n.sink.notices[1].body, "Update failed: download failed (HTTP 500)");
}

TEST(DesktopNotices, UninstallFailureCarriesTheReason) {
    Notices n;
    n.notices.uninstallFailed("The console could not be reached");
    ASSERT_EQ(n.sink.notices.size(), 1);
    EXPECT_EQ(
        n.sink.notices[0],
        (DesktopNotice{"Couldn’t uninstall Tarnix", "The console could not be reached",
                       DesktopNotice::Urgency::critical, DesktopNotice::Subject::application}));
}

// A click on a notice opens what it is about: the serving status, or the application's own
// page where updates and uninstalling live.
TEST(DesktopNotices, EachNoticeOpensWhatItIsAbout) {
    using S = DesktopNotice::Subject;
    // Each case must raise exactly one notice from an empty history. The sign-in case therefore
    // reports no session first, because a session that is the first thing reported counts as
    // already there and stays quiet.
    const struct {
        const char* name;
        std::function<void(DesktopNotices&)> raise;
        S expected;
    } cases[] = {
        {"crash loop", [](DesktopNotices& n) { n.crashLoop(3); }, S::status},
        {"bad standing", [](DesktopNotices& n) { n.badStanding(true); }, S::status},
        {"signed in", [](DesktopNotices& n) { n.session(false), n.session(true); }, S::status},
        {"update available",
         [](DesktopNotices& n) {
             n.updateStatus({UpdateStatus::Kind::available, "1.2.0"});
         },
         S::application},
        {"update required",
         [](DesktopNotices& n) {
             n.updateStatus({UpdateStatus::Kind::required, "1.2.0"});
         },
         S::application},
        {"update failed",
         [](DesktopNotices& n) {
             n.updateStatus({UpdateStatus::Kind::failed, "not signed"});
         },
         S::application},
        {"uninstall failed", [](DesktopNotices& n) { n.uninstallFailed("offline"); },
         S::application},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Notices n;
        c.raise(n.notices);
        ASSERT_EQ(n.sink.notices.size(), 1);
        EXPECT_EQ(n.sink.notices[0].subject, c.expected);
    }
}

TEST(DesktopNotices, SignInIsASessionArrivingAfterNone) {
    struct Case {
        const char* name;
        QList<bool> sessions;
        int expected;
    };
    // A notice needs a false before the true: {true, true} gives 0 and {false, true} gives 1,
    // while in {false, true, true} the third value repeats a session already present and adds
    // nothing.
    const Case cases[] = {
        {"signed in at launch stays quiet", {true, true}, 0},
        {"sign-in after launch", {false, true}, 1},
        {"sign out and in again", {true, false, true}, 1},
        {"re-assigned session", {false, true, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notices n;
        for (const bool present : c.sessions)
            n.notices.session(present);
        EXPECT_EQ(n.sink.notices.size(), c.expected);
        for (const DesktopNotice& notice : n.sink.notices)
            EXPECT_EQ(notice.summary, "Signed in to Tarnix");
    }
}
