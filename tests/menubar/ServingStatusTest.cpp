/*
 * Checks how serving state is read from small files in the home folder, from settings and from a
 * clock, and how it is put into words. The file tests create a TempHome first, write a file of a
 * chosen age or content, and ask the reader functions with a ManualClock, so ages are exact to the
 * second. The remaining tests cover plain functions: whether an update needs attention, how a
 * reason is worded and clipped, and how an hour is written. Most are tables in which each row
 * names its expected result.
 */
#include "core/menubar/ServingStatus.h"

#include "AgedFile.h"
#include "core/base/HourLabel.h"
#include "core/base/StateFiles.h"
#include "ManualClock.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

using namespace ServingStatus;

namespace {

// File ages are counted back from this instant, which the clocks in the file tests are also set
// to.
const QDateTime noon(QDate(2026, 3, 14), QTime(12, 0));

// Half past the hour, so a window has to be judged by the hour and the result cannot hinge on an
// exact boundary minute.
QDateTime atHour(int hour) {
    return QDateTime(QDate(2026, 3, 14), QTime(hour, 30));
}

} // namespace

TEST(ServingStatus, ScheduleWindowAtEveryHour) {
    TempHome home;
    // The start hour belongs to the window and the end hour does not: 9 to 17 covers 9 through 16.
    // A start later than the end runs past midnight, so 22 to 8 holds 23 and 7 but not 8. Equal
    // hours mean the whole day.
    struct Case {
        int start, end;
        QList<int> withinHours;
    };
    const Case cases[] = {
        {22, 8, {22, 23, 0, 1, 2, 3, 4, 5, 6, 7}},
        {9, 17, {9, 10, 11, 12, 13, 14, 15, 16}},
        {5, 5, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
    };
    Settings settings;
    // Without this switch idleBySchedule() stays false outside the window too, as the next test
    // shows.
    settings.store().setBoolean(Settings::Key::scheduleLimited, true);
    for (const auto& c : cases) {
        settings.store().setWholeNumber(Settings::Key::idleStart, c.start);
        settings.store().setWholeNumber(Settings::Key::idleEnd, c.end);
        for (int hour = 0; hour < 24; ++hour) {
            SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << " at " << hour);
            const ManualClock clock(atHour(hour));
            const ScheduleState state = scheduleState(settings, clock);
            EXPECT_EQ(state.within, c.withinHours.contains(hour));
            EXPECT_EQ(state.idleBySchedule(), !c.withinHours.contains(hour));
            EXPECT_EQ(state.start, c.start);
            EXPECT_EQ(state.end, c.end);
        }
    }
}

TEST(ServingStatus, ScheduleDefaultsAndUnlimited) {
    TempHome home;
    Settings settings;
    // The hour is stored as text, not as a whole number, so it is passed over and the default 22
    // to 8 applies. Had it counted, the window 9 to 8 would contain 15:30 and the state would be
    // within.
    settings.store().setText(Settings::Key::idleStart, QStringLiteral("9"));
    const ScheduleState state = scheduleState(settings, ManualClock(atHour(15)));
    EXPECT_EQ(state, (ScheduleState{false, false, 22, 8}));
    EXPECT_FALSE(state.idleBySchedule()) << "outside the window, but the window is off";
}

TEST(ServingStatus, PauseMarkerRoundTripCreatesTheStateFolder) {
    TempHome home;
    EXPECT_FALSE(isRemotelyPaused());
    // The home has no state folder yet, so setting the pause has to create it.
    setOwnerPaused(true);
    EXPECT_TRUE(isRemotelyPaused());
    EXPECT_TRUE(pausedByOwnerMark()) << "the marker says whose pause it is";
    // Setting and clearing may both be repeated: a second pause leaves one marker to remove, and
    // clearing a missing marker does nothing.
    setOwnerPaused(true);
    setOwnerPaused(false);
    EXPECT_FALSE(isRemotelyPaused());
    setOwnerPaused(false);
    // Whatever the marker holds, its presence alone means paused.
    home.write(".tarnix/serving-paused", "anything");
    EXPECT_TRUE(isRemotelyPaused());
}

TEST(ServingStatus, PauseMarkerErrorsAreIgnored) {
    TempHome home;
    // With a plain file in the folder's place the marker cannot be created. The call must still
    // return, and the machine then reads as not paused.
    home.write(".tarnix", "a file where the folder should be");
    setOwnerPaused(true);
    EXPECT_FALSE(isRemotelyPaused());
}

TEST(ServingStatus, ProvisionStatusDecoding) {
    TempHome home;
    const ManualClock clock(noon);
    // Only a textual phase is required. A byte count that is negative or not a number becomes 0,
    // and a fault without a text message leaves the message empty, while the rest of the status is
    // kept.
    struct Case {
        const char* name;
        QByteArray json;
        std::optional<ProvisionStatus> expected;
    };
    const Case cases[] = {
        {"full",
         R"({"phase":"failed","bytesDownloaded":157286400,"fault":{"message":"disk full"}})",
         ProvisionStatus{"failed", 157286400, QStringLiteral("disk full")}},
        {"phase only", R"({"phase":"provisioning"})", ProvisionStatus{"provisioning", 0, {}}},
        {"bytes as text", R"({"phase":"provisioning","bytesDownloaded":"12"})",
         ProvisionStatus{"provisioning", 0, {}}},
        {"negative bytes", R"({"phase":"provisioning","bytesDownloaded":-5})",
         ProvisionStatus{"provisioning", 0, {}}},
        {"fault without a text message", R"({"phase":"failed","fault":{"message":7}})",
         ProvisionStatus{"failed", 0, {}}},
        {"fault not an object", R"({"phase":"failed","fault":"boom"})",
         ProvisionStatus{"failed", 0, {}}},
        {"phase missing", R"({"bytesDownloaded":1})", std::nullopt},
        {"phase a number", R"({"phase":1})", std::nullopt},
        {"array", R"(["phase"])", std::nullopt},
        {"not JSON", "phase: provisioning", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten seconds is well inside the accepted age, so an empty result can only come from the
        // content.
        writeAged(home, ".tarnix/provision-status.json", c.json, noon, 10);
        EXPECT_EQ(provisionStatus(clock), c.expected);
    }
}

TEST(ServingStatus, FileAgesAtTheirBoundaries) {
    TempHome home;
    const ManualClock clock(noon);
    // An age is in seconds, and a negative one puts the file's time ahead of the clock. Provision
    // status counts below 3600 s (one hour) and bad standing below 43200 s (twelve hours), both
    // also at -60. The last serve counts from 0 through 15 and not at -1.
    struct Case {
        const char* file;
        qint64 age;
        bool counts;
    };
    const Case cases[] = {
        {".tarnix/provision-status.json", 3599, true},
        {".tarnix/provision-status.json", 3600, false},
        {".tarnix/provision-status.json", -60, true},
        {".tarnix/bad-standing-at", 43199, true},
        {".tarnix/bad-standing-at", 43200, false},
        {".tarnix/bad-standing-at", -60, true},
        {".tarnix/last-served-at", 0, true},
        {".tarnix/last-served-at", 15, true},
        {".tarnix/last-served-at", 16, false},
        {".tarnix/last-served-at", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " aged " << c.age);
        // The three readers are joined by "or" below, so a file left from the row before could
        // make this row count.
        QDir(home.file(".tarnix")).removeRecursively();
        writeAged(home, c.file, R"({"phase":"provisioning"})", noon, c.age);
        const bool counts = provisionStatus(clock).has_value() || isInBadStanding(clock) ||
                            servedRecently(secondsSinceLastServe(clock));
        EXPECT_EQ(counts, c.counts);
    }
    QDir(home.file(".tarnix")).removeRecursively();
    EXPECT_FALSE(provisionStatus(clock));
    EXPECT_FALSE(isInBadStanding(clock));
    EXPECT_FALSE(secondsSinceLastServe(clock));
}

TEST(ServingStatus, SecondsSinceLastServeIsNowMinusModificationTime) {
    TempHome home;
    writeAged(home, ".tarnix/last-served-at", "", noon, 42);
    EXPECT_DOUBLE_EQ(secondsSinceLastServe(ManualClock(noon)).value(), 42.0);
    // The file dates from 42 s before noon and the clock stands 50 s before noon, giving 42 - 50 =
    // -8. The negative value is passed on unclamped.
    EXPECT_DOUBLE_EQ(secondsSinceLastServe(ManualClock(noon.addSecs(-50))).value(), -8.0);
}

TEST(ServingStatus, BadStandingReasonIsTheTrimmedSecondLine) {
    TempHome home;
    // Only a line feed separates lines, so "a\rb" has no second line. Blank or badly encoded text
    // counts as no reason, and anything from the third line on is ignored.
    struct Case {
        const char* name;
        QByteArray content;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"reason", "2026-03-14T11:00:00Z\njob-idle-timeout\n", QStringLiteral("job-idle-timeout")},
        {"padded", "x\n \t console-requested \r\nmore", QStringLiteral("console-requested")},
        {"one line", "2026-03-14T11:00:00Z", std::nullopt},
        {"blank second line", "2026-03-14T11:00:00Z\n  \r\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"carriage returns only", "a\rb", std::nullopt},
        {"not UTF-8", "x\n\xff\xfe", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home.write(".tarnix/bad-standing-at", c.content);
        EXPECT_EQ(badStandingReason(), c.expected);
    }
    QFile::remove(home.file(".tarnix/bad-standing-at"));
    EXPECT_EQ(badStandingReason(), std::nullopt);
}

TEST(ServingStatus, AttentionFromUpdaterStatusAndNotice) {
    using Kind = UpdateStatus::Kind;
    // An engaged notice asks for attention even when its text is empty: {} in a row is no notice,
    // whereas QString() is one. Without a notice the kind alone decides.
    struct Case {
        Kind kind;
        std::optional<QString> notice;
        bool expected;
    };
    const Case cases[] = {
        {Kind::available, {}, true},       {Kind::required, {}, true},
        {Kind::failed, {}, true},          {Kind::updating, {}, false},
        {Kind::upToDate, {}, false},       {Kind::upToDate, QStringLiteral("hi"), true},
        {Kind::upToDate, QString(), true}, {Kind::updating, QStringLiteral("hi"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(needsAttention({c.kind, QStringLiteral("1.2.3")}, c.notice), c.expected);
    }
}

TEST(ServingStatus, FriendlyBadStandingDetail) {
    // Longer than the limit for unknown reasons. 80 characters come out as 59 and an ellipsis, 60
    // in all.
    const QString longReason(80, u'r');
    struct Case {
        std::optional<QString> reason;
        std::optional<QString> expected;
    };
    // The known codes become sentences, an unknown one is shown as it is, and an empty one counts
    // like none.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("preflight-no-response"),
         QStringLiteral("It stopped answering readiness checks — trying to self-right.")},
        {QStringLiteral("job-idle-timeout"),
         QStringLiteral("It took a job and went quiet — trying to self-right.")},
        {QStringLiteral("console-requested"),
         QStringLiteral("Recovery requested — restarting the inference engine.")},
        {QStringLiteral("gpu-on-fire"), QStringLiteral("gpu-on-fire")},
        {longReason, QString(59, u'r') + QStringLiteral("…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.value_or("<none>").toStdString());
        EXPECT_EQ(friendlyBadStandingDetail(c.reason), c.expected);
    }
}

TEST(ServingStatus, ClipCountsUserPerceivedCharacters) {
    // One visible character can take several UTF-16 units: the flag is 4, the family 8 and the
    // accented letter 2. Counting units would cut inside them.
    const QString flag = QStringLiteral("🇩🇪");
    const QString family = QStringLiteral("👩‍👩‍👧");
    const QString combined = QStringLiteral("e\u0301");
    struct Case {
        const char* name;
        QString text;
        int limit;
        QString expected;
    };
    // Outer white space is trimmed before counting. The ellipsis takes one place of the limit, so
    // "abcdef" at 5 keeps four letters, and at limit 1 nothing but the ellipsis remains.
    const Case cases[] = {
        {"short", QStringLiteral("  hello \n"), 10, QStringLiteral("hello")},
        {"exactly the limit", QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
        {"one over", QStringLiteral("abcdef"), 5, QStringLiteral("abcd…")},
        {"emoji count once", flag + family + combined + flag, 4, flag + family + combined + flag},
        {"emoji are never split", flag + family + combined + QStringLiteral("xyz"), 4,
         flag + family + combined + QStringLiteral("…")},
        {"limit one", QStringLiteral("ab"), 1, QStringLiteral("…")},
        {"empty", QStringLiteral(" \n "), 3, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clip(c.text, c.limit), c.expected);
    }
    const QString clipped = clip(QString(100, u'x'), 60);
    EXPECT_EQ(clipped, QString(59, u'x') + QStringLiteral("…"));
}

TEST(HourLabel, TwelveHourClock) {
    // Midnight and noon are the odd ones: hour 0 and hour 12 both read as 12 and differ only in AM
    // and PM.
    const std::pair<int, const char*> cases[] = {
        {0, "12:00 AM"},  {1, "1:00 AM"},  {9, "9:00 AM"},   {11, "11:00 AM"},
        {12, "12:00 PM"}, {13, "1:00 PM"}, {22, "10:00 PM"}, {23, "11:00 PM"},
    };
    for (const auto& [hour, label] : cases)
        EXPECT_EQ(hourLabel(hour), QString::fromUtf8(label));
}

TEST(HourLabel, FollowsTheLocalesClock) {
    const struct {
        QLocale locale;
        int hour;
        const char* label;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), 9, "09:00"},
        {QLocale(QLocale::German, QLocale::Germany), 22, "22:00"},
        {QLocale(QLocale::French, QLocale::France), 0, "00:00"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 13, "13:00"},
        {QLocale::c(), 22, "22:00"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(hourLabel(entry.hour, entry.locale), QString::fromUtf8(entry.label))
            << qPrintable(entry.locale.name());
}
