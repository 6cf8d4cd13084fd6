/*
 * Exports real metrics files into a temporary home and checks what is left on disk, in the log and
 * among the notices. The first test walks a table: each case builds a folder and an entry, records
 * how they look, runs the exporter in a child process, then again in this one, and compares. The
 * second test limits the file size inside a child and looks at the disk from here. The log sink
 * points at a list local to one case, so each way out after setting it has to clear it again.
 */
#include "core/menubar/MetricsExporter.h"
#include "ManualClock.h"
#include "platform/SystemLog.h"
#include "QtPrinters.h"
#include "SpecialFiles.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <iostream>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Handing files to this uid takes root, so the cases that use it are skipped for other users.
constexpr uid_t otherUser = 65534;

// The exporter is given a pointer to this sink, so a test declares the sink first and it outlives
// the exporter.
struct RecordingSink final : NoticeSink {
    void notify(const DesktopNotice& notice) override { notices.append(notice); }
    QList<DesktopNotice> notices;
};

StatusReport aReport() {
    StatusReport::Inputs in;
    in.instanceRunning = true;
    in.appVersion = QStringLiteral("1.2.3");
    return StatusReport::build(in);
}

// lchown changes a link itself; plain chown would follow it and give away the precious file
// instead. The group argument of -1 leaves the group as it is.
bool chownTo(const QString& path, uid_t owner) {
    return ::lchown(QFile::encodeName(path).constData(), owner, gid_t(-1)) == 0;
}

enum class Entry { none, ourFile, theirFile, theirLink, ourLink, fifo, device, folder };

// Puts the entry at `path`; a link names the owner's precious file.
bool place(Entry entry, const QString& path, const QString& precious) {
    const QByteArray native = QFile::encodeName(path);
    // Writes four known bytes, so a test can tell an untouched file from an exported one. The file
    // closes when the lambda returns, before any change of owner.
    const auto regular = [&] {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("old\n") == 4;
    };
    switch (entry) {
    case Entry::none:
        return true;
    case Entry::ourFile:
        return regular();
    case Entry::theirFile:
        return regular() && chownTo(path, otherUser);
    case Entry::theirLink:
        return QFile::link(precious, path) && chownTo(path, otherUser);
    case Entry::ourLink:
        return QFile::link(precious, path);
    case Entry::fifo:
        return ::mkfifo(native.constData(), 0644) == 0;
    case Entry::device:
        // A node of the test's own, so that a writer replacing it harms nothing.
        return ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ||
               QFile::link(QStringLiteral("/dev/null"), path);
    case Entry::folder:
        return QDir().mkdir(path);
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return false;
}

// QDir::System brings in FIFOs, device nodes and dangling links, and QDir::Hidden brings in dot
// files, so a leftover temporary file would show up too.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// The textfile's folder is often shared. Another user's link or file there, anything but a
// regular file, or a folder anyone may swap files in, is refused: nothing written anywhere,
// one log line and one notice however many turns follow.
TEST(MetricsTextfile, RefusesWhatAnotherUserOrAnythingButAFileOfOursHoldsAtThePath) {
    struct Case {
        const char* name;
        mode_t folderMode;
        bool folderIsTheirs;
        Entry entry;
        bool written;
    };
    const Case cases[] = {
        {"another user's link in a sticky folder", 01777, true, Entry::theirLink, false},
        {"another user's file in a sticky folder", 01777, true, Entry::theirFile, false},
        {"a FIFO in a sticky folder", 01777, true, Entry::fifo, false},
        {"our file in another user's sticky folder", 01777, true, Entry::ourFile, true},
        {"no file yet in another user's sticky folder", 01777, true, Entry::none, true},
        {"a folder anyone may write, not sticky", 0777, false, Entry::none, false},
        {"our file in a folder anyone may write, not sticky", 0777, false, Entry::ourFile, false},
        {"our own link in our folder", 0755, false, Entry::ourLink, false},
        {"a FIFO", 0755, false, Entry::fifo, false},
        {"a device", 0755, false, Entry::device, false},
        {"a folder", 0755, false, Entry::folder, false},
        {"our file in our folder", 0755, false, Entry::ourFile, true},
        {"no file yet in our folder", 0700, false, Entry::none, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool needsAnotherUser =
            c.folderIsTheirs || c.entry == Entry::theirFile || c.entry == Entry::theirLink;
        // Skips the one case, not the whole test: without root, eight of the thirteen still run.
        if (needsAnotherUser && ::geteuid() != 0) {
            std::cout << "[ SKIPPED  ] " << c.name << ": only root can play another user\n";
            continue;
        }
        TempHome home;
        const QString precious = home.file(".bashrc");
        home.write(".bashrc", "alias ls='ls -F'\n");
        const QString folder = home.file("textfile");
        const QString path = folder + QStringLiteral("/tarnix.prom");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(place(c.entry, path, precious));
        // Set explicitly because the umask trims the mode that mkpath gives, and 0777 or the
        // sticky bit would not come out as the table asks.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        if (c.folderIsTheirs) {
            ASSERT_TRUE(chownTo(folder, otherUser));
        }
        // Taken after the folder has its final mode and owner and before the first export, so any
        // later difference comes from the exporter.
        const QString before = SpecialFiles::describe(path);
        const QStringList entriesBefore = entries(folder);

        QStringList log;
        SystemLog::setSink([&](const QString& line) { log.append(line); });
        RecordingSink notices;
        Settings settings;
        settings.store().setText(Settings::Key::metricsTextfile, path);
        // With an hour as its interval, the exporter's turns here are the ones the test asks for
        // through exportNow.
        MetricsExporter exporter(aReport, {std::chrono::hours(1)}, settings, &notices);
        // A FIFO without a reader can block whoever opens it for writing, so the first turns run
        // where a hang cannot stop the test program. Only whether they finished matters; their sum
        // is not checked.
        const auto turns = SpecialFiles::inChild(
            [&] { return int(exporter.exportNow()) + int(exporter.exportNow()); });
        if (!turns) {
            // The turns are not repeated here, as they would hang this process as well.
            ADD_FAILURE() << "blocked";
            SystemLog::setSink({});
            continue;
        }
        // The turns again in this process, to see what they log and show.
        const bool written = exporter.exportNow() && exporter.exportNow();
        SystemLog::setSink({});

        // True only when both turns wrote, the second one over the file left by the first.
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(home.read(".bashrc"), "alias ls='ls -F'\n") << "never written through a link";
        if (c.written) {
            // Where the file held "old" before, finding the header at the very start shows the
            // content was replaced, not appended to.
            EXPECT_TRUE(home.read("textfile/tarnix.prom").startsWith("# HELP tarnix_serving"));
            // isFile follows links, so a link to a regular file would pass without the second
            // check.
            EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
            EXPECT_TRUE(notices.notices.isEmpty());
            EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
            continue;
        }
        EXPECT_EQ(SpecialFiles::describe(path), before) << "left as it was";
        // In the cases with no entry both lists are empty, so this also shows that no file was
        // created.
        EXPECT_EQ(entries(folder), entriesBefore) << "nothing left beside it";
        EXPECT_EQ(log.size(), 1) << log.join('\n').toStdString();
        EXPECT_EQ(notices.notices.size(), 1);
        // A failed EXPECT does not end the test, so an empty list must not be indexed.
        if (!notices.notices.isEmpty()) {
            EXPECT_TRUE(notices.notices[0].body.contains(path));
        }
    }
}

// Out of space (a file-size limit here), the old file stays whole and the turn fails.
TEST(MetricsTextfile, AWriteThatDoesNotFitKeepsThePreviousFile) {
    TempHome home;
    home.write("textfile/tarnix.prom", "old\n");
    const QString path = home.file("textfile/tarnix.prom");
    Settings settings;
    settings.store().setText(Settings::Key::metricsTextfile, path);
    MetricsExporter exporter(aReport, {std::chrono::hours(1)}, settings);
    // The limit is set in the child so that this process can go on writing files. The disk is
    // shared, so the checks below see what the child's attempt left behind.
    const auto outcome = SpecialFiles::inChild([&] {
        // 9 keeps a limit that could not be set apart from 0 for a refused write and 1 for a
        // reported success.
        if (!SpecialFiles::limitFileSize(64)) return 9;
        return exporter.exportNow() ? 1 : 0;
    });
    EXPECT_EQ(outcome, 0) << "1: reported as written";
    EXPECT_EQ(home.read("textfile/tarnix.prom"), "old\n");
    // A partly written temporary file beside the old one would appear in this list.
    EXPECT_EQ(entries(home.file("textfile")), QStringList{"tarnix.prom"});
}
