/*
 * Tests the agent's diag command, which packs the state under .tarnix into a gzip tar file and
 * prints its path. The tests plant marked text in a temporary home, run the command, then search
 * the bundle's names and contents through tar.
 */
#include "AgentProcess.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Returns standard output alone: the list of names for -tzf, or the contents of all files run
// together for -xzOf, which unpacks to the output and not to disk.
QByteArray tar(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("/bin/tar"), arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

} // namespace

TEST(SimAgentDiag, WritesAGzipBundleOfTheStateWithoutSecrets) {
    TempHome home;
    home.write(
        ".tarnix/session.json",
        R"({"did":"did:plc:x","handle":"me.test","apiKey":"SECRET-KEY","apiBase":"http://127.0.0.1:1"})");
    home.write(".tarnix/logs/agent-stderr.log", "engine started\n");
    home.write(".tarnix/python/bin/python", "not in the bundle");
    home.write("outside/id_key", "SECRET-OUTSIDE");
    // The link lies inside .tarnix but its target does not, so following it would pull the content
    // of id_key into the bundle.
    ASSERT_TRUE(QFile::link(home.file("outside/id_key"), home.file(".tarnix/linked-key")));

    const auto result = AgentProcess::run({"agent", "diag"});
    ASSERT_EQ(result.status, 0) << result.err.data();
    const QString path = QString::fromUtf8(result.out).trimmed();
    EXPECT_TRUE(QDir::isAbsolutePath(path));
    EXPECT_TRUE(path.startsWith(home.file(".tarnix/")));
    QFile bundle(path);
    ASSERT_TRUE(bundle.open(QIODevice::ReadOnly));
    // A gzip stream begins with the bytes 1f 8b.
    EXPECT_TRUE(bundle.read(2) == QByteArray("\x1f\x8b"));

    const QByteArray names = tar({"-tzf", path});
    EXPECT_TRUE(names.contains("session.json"));
    EXPECT_TRUE(names.contains("logs/agent-stderr.log"));
    EXPECT_FALSE(names.contains("python/"));
    EXPECT_FALSE(names.contains("linked-key"));
    const QByteArray contents = tar({"-xzOf", path});
    EXPECT_TRUE(contents.contains("engine started"));
    // The handle comes from the same file as the key, so session.json must be kept with only the
    // key masked.
    EXPECT_TRUE(contents.contains("me.test"));
    // Both planted values contain SECRET, so one search covers the session key and the linked
    // file.
    EXPECT_FALSE(contents.contains("SECRET"));

    // A second bundle is a new file and does not contain the first.
    const auto again = AgentProcess::run({"agent", "diag"});
    ASSERT_EQ(again.status, 0);
    EXPECT_NE(QString::fromUtf8(again.out).trimmed(), path);
    EXPECT_FALSE(tar({"-tzf", QString::fromUtf8(again.out).trimmed()}).contains(".tar.gz"));
}

TEST(SimAgentDiag, LeavesOutASessionFileItCannotMask) {
    TempHome home;
    // This text has no JSON field to mask, so the key can only be kept out by leaving out the
    // file's text.
    home.write(".tarnix/session.json", "apiKey=SECRET-KEY (not json)");
    const auto result = AgentProcess::run({"agent", "diag"});
    ASSERT_EQ(result.status, 0);
    const QString path = QString::fromUtf8(result.out).trimmed();
    EXPECT_FALSE(tar({"-xzOf", path}).contains("SECRET"));
}

// Nothing is written to the home first, so the command cannot count on existing state.
TEST(SimAgentDiag, WorksInAFreshHome) {
    TempHome home;
    const auto result = AgentProcess::run({"agent", "diag"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(result.out).trimmed()));
}
