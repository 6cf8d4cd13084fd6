#include "platform/AtomicFile.h"
#include "platform/LoginItem.h"
#include "platform/Paths.h"
#include "platform/SystemdDropIn.h"
#include "QtPrinters.h"
#include "SpecialFiles.h"
#include "TempHome.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file the application writes, and a way to write one of two large versions of it: large
// enough that a write which is not atomic is seen half done.
struct Writer {
    const char* name;
    std::function<QString()> path;
    std::function<bool(int version)> write;
};

QString dropInPath() {
    return Paths::home() +
           QStringLiteral("/.config/systemd/user/dev.tarnix.provider.service.d/env.conf");
}

const Writer writers[] = {
    // What the update's swap script and the uninstall script are saved with.
    {"script", [] { return Paths::home() + QStringLiteral("/work/swap.sh"); },
     [](int version) {
         QDir().mkpath(Paths::home() + QStringLiteral("/work"));
         const QByteArray script = "#!/bin/sh\n" + QByteArray(1024 * 1024, char('a' + version));
         return !AtomicFile::write(Paths::home() + QStringLiteral("/work/swap.sh"), script)
                     .has_value();
     }},
    {"autostart entry", [] { return LoginItem::entryPath(); },
     [](int version) {
         const QString program =
             QStringLiteral("/opt/") + QString(1024 * 1024, QChar(u'a' + version));
         return !LoginItem::registerItem(program).has_value();
     }},
    {"service drop-in", [] { return dropInPath(); },
     [](int version) {
         SystemdDropIn::Contents contents;
         for (int i = 0; i < 60; ++i)
             contents.assignments.append(
                 {QStringLiteral("KEY_%1").arg(i), QString(16 * 1024 - 16, QChar(u'a' + version))});
         contents.unset.append(QStringLiteral("CLEARED"));
         return SystemdDropIn::write(dropInPath(), contents);
     }},
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

int waitForExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The two versions as the writer leaves them on disk.
std::pair<QByteArray, QByteArray> bothVersions(const Writer& writer) {
    EXPECT_TRUE(writer.write(1));
    const QByteArray second = readAll(writer.path());
    EXPECT_TRUE(writer.write(0));
    const QByteArray first = readAll(writer.path());
    EXPECT_NE(first, second);
    EXPECT_GT(first.size(), 256 * 1024);
    return {first, second};
}

QStringList folderEntries(const QString& path) {
    return QDir(QFileInfo(path).path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// A reader polling while another process rewrites the file, then kills it at some point of a
// write: every read and the file left behind hold one whole version.
TEST(AtomicWriters, ReadersAndAKilledWriterOnlyEverSeeAWholeVersion) {
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        TempHome home;
        const auto [first, second] = bothVersions(writer);
        const QString path = writer.path();

        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                for (int i = 1;; ++i)
                    writer.write(i % 2);
            }
            int reads = 0;
            int changes = 0;
            QElapsedTimer elapsed;
            elapsed.start();
            // Until the writer has replaced the file a few times, so that the kill lands mid-way.
            while (changes < 5 + round && elapsed.elapsed() < 30000) {
                const QByteArray seen = readAll(path);
                if (seen != first && seen != second) {
                    // Not an assertion: the writer must still be killed.
                    ADD_FAILURE() << "read " << reads << " saw " << seen.size() << " bytes";
                    break;
                }
                ++reads;
                if (seen == second) ++changes;
            }
            EXPECT_GT(changes, 0) << "the writer never wrote";
            ASSERT_EQ(kill(pid, SIGKILL), 0);
            EXPECT_EQ(waitForExit(pid), 128 + SIGKILL);
            const QByteArray left = readAll(path);
            EXPECT_TRUE(left == first || left == second) << left.size() << " bytes left";
        }
    }
}

// A write cut short by a file-size limit (as by a full disk) reports failure and leaves the
// previous version and nothing else.
TEST(AtomicWriters, AWriteThatFailsPartWayIsReportedAndKeepsThePreviousVersion) {
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        TempHome home;
        const auto [first, second] = bothVersions(writer);
        const QStringList entries = folderEntries(writer.path());

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
            _exit(writer.write(1) ? 1 : 0);
        }
        EXPECT_EQ(waitForExit(pid), 0) << "the failed write reported success";
        EXPECT_EQ(readAll(writer.path()), first);
        EXPECT_EQ(folderEntries(writer.path()), entries);
    }
}

// A FIFO, a device (through a link) or a folder at the path is refused at once and left as
// it was: never waited on, written into or replaced.
TEST(AtomicWriters, ASpecialFileAtThePathIsRefusedWithoutBlocking) {
    for (const Writer& writer : writers) {
        for (const auto& c : SpecialFiles::all) {
            SCOPED_TRACE(std::string(writer.name) + " at " + c.name);
            TempHome home;
            const QString path = writer.path();
            ASSERT_TRUE(SpecialFiles::make(c.kind, path));
            const QString before = SpecialFiles::describe(path);
            const QStringList entries = folderEntries(path);
            const auto outcome = SpecialFiles::inChild([&] { return writer.write(1) ? 1 : 0; });
            EXPECT_EQ(outcome, 0) << "1: reported as written, empty: blocked";
            EXPECT_EQ(SpecialFiles::describe(path), before);
            EXPECT_EQ(folderEntries(path), entries);
        }
    }
}
