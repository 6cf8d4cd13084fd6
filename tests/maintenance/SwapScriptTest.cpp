/*
 * Generates swap scripts and runs them with the real /bin/sh on folders in a temporary home. The
 * tests look at the result on disk: which files are in place, which are gone, and whether a marker
 * shows that the program was started again.
 */
#include "core/maintenance/SwapScript.h"

#include "BundleFixture.h"
#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>

using namespace std::chrono_literals;
using BundleFixture::readFile;
using BundleFixture::writeFile;

namespace {

// The script runs inside the home, so a touch PWNED that escaped its quotes would leave its file
// where the test looks for it.
int runScript(const TempHome& home, const QString& script) {
    QProcess sh;
    sh.setWorkingDirectory(home.path());
    sh.start("/bin/sh", {script});
    EXPECT_TRUE(sh.waitForFinished(10000));
    return sh.exitCode();
}

TEST(SwapScript, QuotesEveryPathAsOneWord) {
    EXPECT_EQ(SwapScript::quote("plain"), "'plain'");
    // Nothing can be escaped inside single quotes, so the quote closes the word, adds \' and opens
    // it again.
    EXPECT_EQ(SwapScript::quote("it's"), R"('it'\''s')");
    // Without the quotes an empty path would vanish from the command and shift the arguments after
    // it.
    EXPECT_EQ(SwapScript::quote(""), "''");
}

TEST(SwapScript, SwapsHostilePathsWithoutRunningThem) {
    // The names try to get out of double quotes, out of single quotes and past the end of a line.
    // A separate PWNED file for each command tells which one ran.
    const QStringList hostile = {
        "plain",
        R"(quote" $(touch PWNED) `touch PWNED2` $HOME)",
        R"(single ' ; touch PWNED3 ; ')",
        "line\nbreak; touch PWNED4",
    };
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        TempHome home;
        const QString base = home.file(name);
        const QString install = base + "/opt/tarnix";
        const QString work = base + "/tarnix-update-1";
        const QString newApp = work + "/tarnix.app";
        // Exists in the old version alone: its absence later shows that the folder was replaced,
        // not merged.
        writeFile(install + "/old-only.txt", "old");
        writeFile(install + "/bin/tarnix-shell", "#!/bin/sh\nexit 0\n", true);
        writeFile(newApp + "/share/tarnix/notes.txt", "new");
        writeFile(newApp + "/bin/tarnix-shell",
                  "#!/bin/sh\ntouch \"$(dirname \"$0\")/../relaunched\"\n", true);
        const QString script = work + "/swap.sh";
        writeFile(
            script,
            SwapScript::text(BundleFixture::exitedProcessId(), install, newApp, work).toUtf8());

        EXPECT_EQ(runScript(home, script), 0);
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(install + "/relaunched"); }, 5s));
        EXPECT_EQ(readFile(install + "/share/tarnix/notes.txt"), "new");
        EXPECT_FALSE(QFile::exists(install + "/old-only.txt"));
        EXPECT_FALSE(QFile::exists(install + ".new"));
        EXPECT_FALSE(QFile::exists(work));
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
    // missing.app is never created, so the copy has no source and must fail.
    writeFile(work + "/swap.sh", SwapScript::text(BundleFixture::exitedProcessId(), install,
                                                  work + "/missing.app", work)
                                     .toUtf8());

    runScript(home, work + "/swap.sh");
    // The old installation is still there and is started again.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(install + "/relaunched"); }, 5s));
}

} // namespace
