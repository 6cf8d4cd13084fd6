/*
 * Runs the generated swap script with the real /bin/sh on small folder trees and checks what is
 * installed afterwards. The script gets the application's process id and start time, the install
 * folder, the new build and the work folder; it waits for the application to go, replaces the
 * installation and starts the program again. HeldChild plays the application where the waiting
 * matters, and an exited process id stands in where it does not.
 */
#include "core/maintenance/SwapScript.h"

#include "BundleFixture.h"
#include "platform/ProcessTable.h"
#include "RunTask.h"
#include "TempHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using BundleFixture::readFile;
using BundleFixture::writeFile;

namespace {

// The script runs inside the temporary home, so a command that escaped its quotes and touched a
// relative file would leave it where the test looks.
int runScript(const TempHome& home, const QString& script) {
    QProcess sh;
    sh.setWorkingDirectory(home.path());
    sh.start("/bin/sh", {script});
    EXPECT_TRUE(sh.waitForFinished(10000));
    return sh.exitCode();
}

// A child that runs until released, then exits and stays unreaped until waited for.
class HeldChild {
public:
    // The child blocks reading a pipe whose write end the parent holds. Closing that end is the
    // signal to exit. If the pipe or the fork fails, pid() is not positive and the test stops
    // there.
    HeldChild() {
        int fds[2];
        // Close-on-exec: a shell started later must not hold the child open.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        // The child must close its own copy of the write end, or its read would never see the end
        // of the pipe.
        if (m_pid == 0) {
            ::close(fds[1]);
            // The read returns once the parent lets go. _exit then skips the exit handlers and
            // destructors the child inherited from the test process.
            char byte;
            (void)!::read(fds[0], &byte, 1);
            ::_exit(0);
        }
        ::close(fds[0]);
        m_release = fds[1];
    }
    // Release comes first: waiting for a child that is still blocked would never end.
    ~HeldChild() {
        release();
        reap();
    }
    pid_t pid() const { return m_pid; }
    void release() {
        // May be called again after the test has already released the child; the -1 keeps a
        // descriptor number that has since been reused from being closed.
        if (m_release >= 0) ::close(m_release);
        m_release = -1;
    }
    bool isZombie() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray text = stat.readAll();
        // The state follows the process name, which stands in parentheses and may itself contain
        // spaces or parentheses, so the last one is searched. In "123 (a b) Z" it is at index 8
        // and the state at 10.
        return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
    }
    void reap() {
        // The guard matters: waitpid with -1 would take the exit of any child of the test,
        // including a QProcess shell.
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
};

// The wait ends once the application is gone, even while nobody has reaped it, and never
// waits on another process that took its id; it lasts while the application runs.
TEST(SwapScript, WaitsForTheApplicationItself) {
    enum class Then { exitUnreaped, idTakenByAnother, keepRunning };
    struct Case {
        const char* name;
        Then then;
    };
    const Case cases[] = {
        {"exited, not yet reaped", Then::exitUnreaped},
        {"its id now another process's", Then::idTakenByAnother},
        {"still running", Then::keepRunning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString install = home.file("opt/tarnix");
        const QString work = home.file("work");
        writeFile(install + "/share/tarnix/notes.txt", "old");
        writeFile(work + "/tarnix.app/share/tarnix/notes.txt", "new");
        writeFile(work + "/tarnix.app/bin/tarnix-shell", "#!/bin/sh\nexit 0\n", true);
        HeldChild app;
        ASSERT_GT(app.pid(), 0);
        // Read while the child surely lives. The id and the start time together identify one
        // process.
        const auto started = ProcessTable::startTime(app.pid());
        ASSERT_TRUE(started.has_value());
        if (c.then == Then::exitUnreaped) {
            app.release();
            // A zombie keeps its id, so the script must look further than whether the id exists.
            ASSERT_TRUE(waitUntil([&] { return app.isZombie(); }, 5s));
        }
        // The child keeps running in the second case, under a start time other than the one given.
        // The script can finish only if it compares start times.
        const QByteArray startTime = c.then == Then::idTakenByAnother ? "1" : *started;
        writeFile(
            work + "/swap.sh",
            SwapScript::text(app.pid(), startTime, install, work + "/tarnix.app", work).toUtf8());

        QProcess sh;
        sh.start("/bin/sh", {work + "/swap.sh"});
        if (c.then == Then::keepRunning) {
            // While the application runs, the script must neither end nor touch the installed
            // files; only then is the child let go.
            EXPECT_FALSE(sh.waitForFinished(700)) << "two probes find it running";
            EXPECT_EQ(readFile(install + "/share/tarnix/notes.txt"), "old");
            app.release();
            app.reap();
        }
        EXPECT_TRUE(sh.waitForFinished(10000));
        EXPECT_EQ(readFile(install + "/share/tarnix/notes.txt"), "new");
    }
}

TEST(SwapScript, QuotesEveryPathAsOneWord) {
    EXPECT_EQ(SwapScript::quote("plain"), "'plain'");
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
    // added and the word reopened: 'it' then \' then 's'.
    EXPECT_EQ(SwapScript::quote("it's"), R"('it'\''s')");
    // An empty path must remain an argument of its own, or the following ones would shift.
    EXPECT_EQ(SwapScript::quote(""), "''");
}

TEST(SwapScript, SwapsHostilePathsWithoutRunningThem) {
    // Each unusual name tries another way out of the quoting: double quotes and substitutions, a
    // single quote, and a line break.
    const QStringList hostile = {
        "plain",
        R"(quote" $(touch PWNED) `touch PWNED2` $HOME)",
        R"(single ' ; touch PWNED3 ; ')",
        "line\nbreak; touch PWNED4",
    };
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        TempHome home;
        // The name becomes a folder above both the installation and the work folder, so all paths
        // in the script contain it.
        const QString base = home.file(name);
        const QString install = base + "/opt/tarnix";
        const QString work = base + "/tarnix-update-1";
        const QString newApp = work + "/tarnix.app";
        writeFile(install + "/old-only.txt", "old");
        writeFile(install + "/bin/tarnix-shell", "#!/bin/sh\nexit 0\n", true);
        writeFile(newApp + "/share/tarnix/notes.txt", "new");
        writeFile(newApp + "/bin/tarnix-shell",
                  "#!/bin/sh\ntouch \"$(dirname \"$0\")/../relaunched\"\n", true);
        const QString script = work + "/swap.sh";
        writeFile(
            script,
            SwapScript::text(BundleFixture::exitedProcessId(), {}, install, newApp, work).toUtf8());

        EXPECT_EQ(runScript(home, script), 0);
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(install + "/relaunched"); }, 5s));
        EXPECT_EQ(readFile(install + "/share/tarnix/notes.txt"), "new");
        // The old tree is replaced, not merged with the new one.
        EXPECT_FALSE(QFile::exists(install + "/old-only.txt"));
        EXPECT_FALSE(QFile::exists(install + ".new"));
        EXPECT_FALSE(QFile::exists(work));
        // A PWNED file would mean that part of a path ran as a command.
        const QStringList strays = QDir(home.path()).entryList({"PWNED*"});
        EXPECT_TRUE(strays.isEmpty()) << strays.join(' ').toStdString();
    }
}

TEST(SwapScript, FailedCopyKeepsTheInstalledVersion) {
    TempHome home;
    const QString install = home.file("opt/tarnix");
    writeFile(install + "/bin/tarnix-shell",
              "#!/bin/sh\ntouch \"$(dirname \"$0\")/../relaunched\"\n", true);
    const QString work = home.file("work");
    // The new build does not exist, so the copy fails before the installed version may be touched.
    writeFile(work + "/swap.sh", SwapScript::text(BundleFixture::exitedProcessId(), {}, install,
                                                  work + "/missing.app", work)
                                     .toUtf8());

    runScript(home, work + "/swap.sh");
    // The old installation is still there and is started again.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(install + "/relaunched"); }, 5s));
}

} // namespace
