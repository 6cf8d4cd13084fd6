/*
 * Checks the file that keeps earnings samples over time: what is stored, what is dropped and what
 * happens when the file is damaged, special or cannot grow. Tests place a file in a temporary
 * home, open a history on it with a manual clock, record samples and then look at the samples, the
 * raw bytes and any file set aside. A second history on the same path stands for a restart. Cases
 * that could block, or that need a file-size limit, run in a child process and report through a
 * small result code.
 */
#include "core/account/EarningsHistory.h"

#include "ManualClock.h"
#include "platform/SystemLog.h"
#include "QtPrinters.h"
#include "SpecialFiles.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

namespace {

// Equals 1767268800 in seconds since the epoch, the number the hand-written file contents below
// begin with.
const QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

// A sample the given minutes after start; without a balance its last field in the file stays
// empty.
EarningsSample at(qint64 minutes, qint64 earned, std::optional<qint64> balance = {}) {
    return {start.addSecs(minutes * 60), earned, balance};
}

// Files that were moved out of the way because their content was not a history. An empty list
// shows that a file was repaired or trimmed in place.
QStringList asideFiles(const TempHome& home) {
    return QDir(home.file(".config/tarnix"))
        .entryList({QStringLiteral("earnings-history.tsv.broken-*")}, QDir::Files);
}

} // namespace

TEST(EarningsHistory, KeepsSpacedSamplesAcrossARestart) {
    TempHome home;
    ManualClock clock(start);
    {
        // The inner scope ends this history before the next one opens the file, as a restart
        // would.
        EarningsHistory history(EarningsHistory::standardPath(), {}, clock);
        EXPECT_EQ(history.path(), home.file(".config/tarnix/earnings-history.tsv"));
        EXPECT_TRUE(history.record(at(0, 5, 100)));
        EXPECT_FALSE(history.record(at(9, 6))) << "closer than the spacing";
        // Spacing is measured from the last stored sample, at minute 0. The refused one at minute
        // 9 does not count, and exactly ten minutes is enough.
        EXPECT_TRUE(history.record(at(10, 7)));
    }
    EarningsHistory reopened(EarningsHistory::standardPath(), {}, clock);
    const QList<EarningsSample> expected{at(0, 5, 100), at(10, 7)};
    EXPECT_EQ(reopened.samples(), expected);
    EXPECT_EQ(EarningsHistory::read(reopened.path(), clock.now()), expected);
    // One line per sample: seconds, earned and balance, separated by tabs. The second tab stays
    // even without a balance.
    EXPECT_EQ(home.read(".config/tarnix/earnings-history.tsv"),
              QByteArray::number(start.toSecsSinceEpoch()) + "\t5\t100\n" +
                  QByteArray::number(start.addSecs(600).toSecsSinceEpoch()) + "\t7\t\n");
}

TEST(EarningsHistory, StaysWithinItsAgeAndCountBounds) {
    TempHome home;
    ManualClock clock(start);
    EarningsHistoryPolicy policy;
    policy.maxAge = 1h;
    policy.minSpacing = 1min;
    // An eighth of 8 is 1, so the file may reach 9 lines before it is rewritten; the 60 samples
    // below pass that limit many times.
    policy.maxSamples = 8;
    EarningsHistory history(EarningsHistory::standardPath(), policy, clock);
    for (int minute = 0; minute < 60; ++minute)
        ASSERT_TRUE(history.record(at(minute, minute)));
    // At most the cap and an eighth more between rewrites.
    EXPECT_LE(history.samples().size(), 9);
    EXPECT_EQ(history.samples().last(), at(59, 59));
    EXPECT_LE(home.read(".config/tarnix/earnings-history.tsv").count('\n'), 9);

    // One second more than an hour after the newest sample, at minute 59, so even that one is too
    // old.
    clock.set(start.addSecs(59 * 60 + 3600 + 1));
    EarningsHistory later(EarningsHistory::standardPath(), policy, clock);
    EXPECT_TRUE(later.samples().isEmpty()) << "older than the age bound at the next start";
    EXPECT_TRUE(home.read(".config/tarnix/earnings-history.tsv").isEmpty());
    // Expired samples are removed by emptying the file; they do not make it a broken one.
    EXPECT_TRUE(asideFiles(home).isEmpty());
}

TEST(EarningsHistory, AFileThatIsNotOursIsKeptAsideAndANewOneBegins) {
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The first case begins with a valid sample, yet no samples are taken from it: one bad
    // complete line condemns the whole file.
    const Case cases[] = {
        {"a line that is not a sample", "1767268800\t5\t\nhello world\n"},
        {"a number that is not one", "1767268800\tfive\t\n"},
        {"binary", QByteArray("\x00\x01\x02\n", 4)},
        {"too large", QByteArray(9 * 1024 * 1024, '\n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ManualClock clock(start);
        home.write(".config/tarnix/earnings-history.tsv", c.content);
        EarningsHistory history(EarningsHistory::standardPath(), {}, clock);
        EXPECT_TRUE(history.samples().isEmpty());
        const QStringList aside = asideFiles(home);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(home.read(".config/tarnix/" + aside.first()), c.content) << "kept whole";
        // A new file starts at once at the usual path, with no spacing owed to the samples set
        // aside.
        EXPECT_TRUE(history.record(at(0, 1)));
        EXPECT_EQ(EarningsHistory::read(history.path(), clock.now()), QList{at(0, 1)});
    }
}

// A crash mid-append leaves a cut line: it is dropped, not taken for a broken file.
TEST(EarningsHistory, ALineCutByACrashIsDropped) {
    TempHome home;
    ManualClock clock(start);
    // The tail "17672" has no line end, which is what tells a cut line from a complete but wrong
    // one.
    home.write(".config/tarnix/earnings-history.tsv",
               QByteArray::number(start.toSecsSinceEpoch()) + "\t3\t9\n17672");
    EarningsHistory history(EarningsHistory::standardPath(), {}, clock);
    EXPECT_EQ(history.samples(), QList{at(0, 3, 9)});
    // The tail must be gone before the new line is written; appended directly, the two would join
    // into one unreadable line.
    EXPECT_TRUE(history.record(at(20, 4)));
    EarningsHistory reopened(EarningsHistory::standardPath(), {}, clock);
    EXPECT_EQ(reopened.samples(), (QList{at(0, 3, 9), at(20, 4)}));
    EXPECT_TRUE(asideFiles(home).isEmpty());
}

// Anything but a regular file at the path is neither waited on, read without end, nor
// written, and stays as it was; a new regular file there is used again.
TEST(EarningsHistory, ASpecialFileAtThePathIsLeftAloneWithoutBlocking) {
    for (const auto& c : SpecialFiles::all) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ManualClock clock(start);
        const QString path = EarningsHistory::standardPath();
        ASSERT_TRUE(SpecialFiles::make(c.kind, path));
        const QString before = SpecialFiles::describe(path);
        // Runs in a child so that a blocking open or endless read ends only the child and shows as
        // a missing outcome, instead of hanging the test run.
        const auto outcome = SpecialFiles::inChild([&] {
            QStringList log;
            SystemLog::setSink([&](const QString& line) { log.append(line); });
            EarningsHistory history(path, {}, clock);
            // The second record runs only because the first returned false, so both attempts are
            // made in the expected case. They are 20 minutes apart, so spacing is not the reason
            // for the refusal.
            const bool recorded = history.record(at(0, 1)) || history.record(at(20, 2));
            const bool empty =
                history.samples().isEmpty() && EarningsHistory::read(path, clock.now()).isEmpty();
            // Two failed records, one line each for the read and the write at most.
            return recorded ? 1 : !empty ? 2 : log.size() > 2 ? 3 : log.isEmpty() ? 4 : 0;
        });
        EXPECT_EQ(outcome, 0) << "1 recorded, 2 read samples, 3 logged each time, 4 silent, "
                                 "none: blocked or grew without end";
        EXPECT_EQ(SpecialFiles::describe(path), before);
        EXPECT_TRUE(asideFiles(home).isEmpty());
    }
}

// On a full disk (a file-size limit here) neither the append nor the rewrite cuts or empties
// the file: the record fails, is logged, and the history reads as before.
TEST(EarningsHistory, AWriteThatDoesNotFitLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        QByteArray tail;
        // Bytes the file may grow beyond its present size. The new sample takes 14 bytes (ten
        // digits, two tabs, the 4 and a line end), so 4 is too few. The rewrite also fails: 15 +
        // 14 = 29 bytes against a limit of 20 + 4 = 24.
        rlim_t room;
    };
    const QByteArray first = QByteArray::number(start.toSecsSinceEpoch()) + "\t3\t9\n";
    const Case cases[] = {
        {"append", "", 4},
        {"rewrite of a cut line", "17672", 4},
        {"no room at all", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ManualClock clock(start);
        const QByteArray content = first + c.tail;
        home.write(".config/tarnix/earnings-history.tsv", content);
        const auto outcome = SpecialFiles::inChild([&] {
            QStringList log;
            SystemLog::setSink([&](const QString& line) { log.append(line); });
            EarningsHistory history(EarningsHistory::standardPath(), {}, clock);
            // Set after the history is open and only in the child, so the parent can still read
            // and write freely. Result 9 means the limit could not be set.
            if (!SpecialFiles::limitFileSize(rlim_t(content.size()) + c.room)) return 9;
            if (history.record(at(20, 4))) return 1;
            return log.size() == 1 ? 0 : 2;
        });
        EXPECT_EQ(outcome, 0) << "1: reported as stored, 2: not logged once";
        EXPECT_EQ(home.read(".config/tarnix/earnings-history.tsv"), content);
        // Hidden files are listed too, so a temporary file left by the failed rewrite would show.
        EXPECT_EQ(QDir(home.file(".config/tarnix")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"earnings-history.tsv"});
        EarningsHistory reopened(EarningsHistory::standardPath(), {}, clock);
        EXPECT_EQ(reopened.samples(), QList{at(0, 3, 9)});
    }
}

// A file past the read cap keeps its newest samples: only its end is read.
TEST(EarningsHistory, OnlyTheNewestPartOfALargeFileIsRead) {
    TempHome home;
    const int count = 400;
    ManualClock clock(start.addSecs(count * 60));
    EarningsHistoryPolicy policy;
    policy.maxFileBytes = 4096;
    QByteArray content;
    // Earned equals the minute, so each sample reveals its position in the file. Lines are 23 to
    // 25 bytes long, about 9900 bytes in all, more than twice the cap.
    for (int minute = 0; minute < count; ++minute)
        content += QByteArray::number(start.addSecs(minute * 60).toSecsSinceEpoch()) + '\t' +
                   QByteArray::number(minute) + "\t123456789\n";
    ASSERT_GT(content.size(), policy.maxFileBytes);
    home.write(".config/tarnix/earnings-history.tsv", content);
    const QList<EarningsSample> samples =
        EarningsHistory::read(EarningsHistory::standardPath(), clock.now(), policy);
    ASSERT_FALSE(samples.isEmpty());
    EXPECT_LT(samples.size(), count);
    // A line is shorter than 32 bytes, so 4096 bytes must yield more than 128 samples; this
    // catches a read that drops far more than the line cut at the start.
    EXPECT_GT(samples.size(), policy.maxFileBytes / 32);
    EXPECT_EQ(samples.last(), at(count - 1, count - 1, 123456789));
    // With 163 samples, for example, the first must be minute 237: nothing is missing up to 399,
    // and the partial line at the cut was not read as a sample.
    EXPECT_EQ(samples.first().earned24h, count - samples.size()) << "a run of the newest, whole";
}
