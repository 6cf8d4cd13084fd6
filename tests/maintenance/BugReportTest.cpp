/*
 * Runs bug reporting from end to end against a shell script in the agent's place and a local HTTP
 * server in the console's. The script prints the path of a bundle, the code under test reads that
 * file and posts it to the address in the session file, and the result is a ticket id or, when no
 * ticket is obtained, the bundle's file URL. When there is no bundle at all, the result carries a
 * failure text instead. The tests vary one link of this chain at a time: the script, the session,
 * the bundle file or the server's answer.
 */
#include "core/maintenance/BugReport.h"

#include "BundleFixture.h"
#include "core/supervision/AgentCommand.h"
#include "platform/SystemLog.h"
#include "ProcessGone.h"
#include "RunTask.h"
#include "StubServer.h"
#include "TempHome.h"

#include <functional>
#include <gtest/gtest.h>
#include <QFile>
#include <QHostAddress>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <sys/stat.h>

// Outside the test's namespace, where GoogleTest looks for it.
void PrintTo(const BugReport::Outcome& outcome, std::ostream* out) {
    *out << (outcome.value ? "value \"" + outcome.value->toStdString() + "\"" : "none")
         << ", failure \"" << outcome.failure.toStdString() << "\"";
}

using namespace std::chrono_literals;
using BundleFixture::writeFile;
using Outcome = BugReport::Outcome;
using Texts = BugReport::Texts;

namespace {

// The length is explicit because the data holds zero bytes; without it the array would stop after
// the first three. The 25 covers the 24 bytes written here and the literal's closing zero.
const QByteArray bundleBytes("\x1f\x8b\x08\x00 diagnostic bytes \x00\xff", 25);

// Each test starts with a working agent and an existing bundle but no session, so a test that
// expects an upload must call signIn() or writeSession() first.
class BugReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        SystemLog::setSink([this](const QString& line) { log.append(line); });
        // The blank in the name checks that the path survives as one piece, and that it is encoded
        // in the file URL.
        bundle = home.file("diag/report 1.bin");
        writeFile(bundle, bundleBytes);
        // The stand-in agent prints the bundle path with surrounding blanks and records what it
        // was given.
        agent = home.script("bin/tarnix", "echo \"$@\" > \"$HOME/agent-args\"\n"
                                          "echo \"${LEAK:-none}\" > \"$HOME/agent-leak\"\n"
                                          "echo noise >&2\n"
                                          "printf '  %s\\n\\n' \"$HOME/diag/report 1.bin\"\n");
        // The agent's path is read when the locator is called, not copied here. Tests can also
        // rewrite the script at that path without touching the configuration.
        config.locateBinary = [this] { return std::optional(agent); };
        // Set in the test process itself, so the script would record "leaked" if the command
        // inherited this environment.
        qputenv("LEAK", "leaked");
    }
    void TearDown() override {
        SystemLog::setSink({});
        qunsetenv("LEAK");
    }

    // The extra text is spliced in just before the closing brace, so it must start with a comma or
    // be empty to keep the JSON valid.
    void writeSession(const QString& extra) {
        writeFile(
            home.file(".tarnix/session.json"),
            QStringLiteral(R"({"did":"did:plc:x","handle":"me.test"%1})").arg(extra).toUtf8());
    }
    void signIn() {
        writeSession(QStringLiteral(R"(,"apiKey":"k-123","apiBase":"%1")").arg(console.baseUrl()));
    }
    // Encodes the blank, so the URL ends in report%201.bin; this is the expected value wherever
    // the bundle stays local.
    QString fileUrl() const { return QUrl::fromLocalFile(bundle).toString(QUrl::FullyEncoded); }

    TempHome home;
    StubServer console;
    QString bundle;
    QString agent;
    BugReportConfig config;
    QStringList log;
};

// runTask gives an empty optional when the task doesn't finish in time, so comparing it directly
// with an Outcome fails for a timeout as well as for a wrong value.
TEST_F(BugReportTest, BundleComesFromTheAgentsDiagnosticCommand) {
    EXPECT_EQ(runTask(BugReport::generateBugReportBundle(config)), Outcome{bundle});
    EXPECT_EQ(home.read("agent-args"), "agent diag\n");
    // The command's environment holds HOME and nothing of the application's own.
    EXPECT_EQ(home.read("agent-leak"), "none\n");
}

// Each way the diagnostic can fail is named to the owner as it happened.
TEST_F(BugReportTest, NoBundleMeansNoReportAndSaysWhy) {
    // An empty locator or agent body leaves the current one in place. A locator, once set, stays
    // for the rows that follow.
    struct Case {
        const char* name;
        BinaryLocator locate;
        QByteArray agentBody;
        QString failure;
    };
    // The failing and killed rows print a path first, which shows that output doesn't count unless
    // the command ends well. The hanging row uses exec so that the sleep takes over the shell's
    // own process and no child is left.
    const Case cases[] = {
        {"only white space", {}, "printf ' \\n\\t\\n'\n", Texts::noOutput()},
        {"prints nothing", {}, "exit 0\n", Texts::noOutput()},
        {"fails", {}, "echo /tmp/x; exit 3\n", Texts::exitStatus().arg(3)},
        {"killed", {}, "echo /tmp/x; kill -9 $$\n", Texts::crashed()},
        {"not UTF-8", {}, "printf '\\377\\376'\n", Texts::notText()},
        {"hangs", {}, "exec sleep 30\n", Texts::timedOut().arg(1)},
        // Last: it leaves no agent for the rows after it.
        {"no agent", [] { return std::optional<QString>(); }, {}, Texts::agentNotFound()},
    };
    // Short enough for the hanging row to end well within runTask's ten seconds. The owner's text
    // gives this as 1 second, the log as 1000 ms.
    config.diagTimeout = 1s;
    // With a complete session in place, the lack of requests checked below can be put down to the
    // missing bundle.
    signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.agentBody.isEmpty()) home.script("bin/tarnix", c.agentBody);
        if (c.locate) config.locateBinary = c.locate;
        const auto result = runTask(BugReport::sendBugReport(QStringLiteral("note"), config), 10s);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, (Outcome{std::nullopt, c.failure}));
    }
    EXPECT_TRUE(console.requests().empty());
    // Only the hung diagnostic is logged, by the command runner.
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].contains("agent diag gave no answer within 1000 ms"))
        << log[0].toStdString();
}

// Here the locator does name a binary, but nothing exists at that path. Unlike an agent that isn't
// found, this is logged. The texts are compared by their beginnings, leaving the reason that
// follows open.
TEST_F(BugReportTest, AgentThatCannotStartIsLogged) {
    config.locateBinary = [this] { return std::optional(home.file("bin/missing")); };
    const auto result = runTask(BugReport::generateBugReportBundle(config));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->value, std::nullopt);
    EXPECT_TRUE(result->failure.startsWith("The Tarnix agent couldn't be started ("))
        << result->failure.toStdString();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("tarnix: diag bundle generation failed: "));
}

// A diagnostic that never finishes is killed with what it started, and the next one runs;
// while one runs, another is turned away at once.
TEST_F(BugReportTest, HungDiagnosticIsKilledAndDoesNotBlockTheNext) {
    // A failing check must not leave the hung command behind.
    const auto cleanup = qScopeGuard(&AgentCommand::killAll);
    // Hangs as long as the file "hang" exists, and records the ids of both the shell and its
    // background sleep so that each can be checked after the kill.
    home.script("bin/tarnix", "if [ -e \"$HOME/hang\" ]; then\n"
                              "  sleep 1000 & echo $! > \"$HOME/child\"; echo $$ > \"$HOME/pid\"\n"
                              "  wait\n"
                              "fi\n"
                              "echo \"$HOME/diag/report 1.bin\"\n");
    home.write("hang", "");
    config.diagTimeout = 500ms;
    // With no time to wait, runTask returns empty-handed while the diagnostic keeps running, which
    // the next steps rely on.
    auto hung = runTask(BugReport::generateBugReportBundle(config), 0ms);
    EXPECT_FALSE(hung.has_value());
    // Both ids must be on disk before the 500 ms run out, or there would be nothing to look up
    // after the kill.
    ASSERT_TRUE(
        waitUntil([&] { return !home.read("child").isEmpty() && !home.read("pid").isEmpty(); }));

    // Even a wait of 0 ms yields a value here, so the refusal is immediate.
    const auto meanwhile = runTask(BugReport::generateBugReportBundle(config), 0ms);
    ASSERT_TRUE(meanwhile.has_value()) << "a second diagnostic is not queued behind the first";
    EXPECT_EQ(*meanwhile, (Outcome{std::nullopt, Texts::alreadyRunning()}));

    ASSERT_TRUE(waitUntil([&] { return !AgentCommand::running("agent diag"); }));
    for (const char* file : {"pid", "child"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(processGone(home.read(file).trimmed().toLongLong()));
    }
    EXPECT_TRUE(log.join('\n').contains("agent diag gave no answer within 500 ms"))
        << log.join('\n').toStdString();

    // The same script now skips its hanging branch; a result shows that the killed run no longer
    // counts as running.
    QFile::remove(home.file("hang"));
    EXPECT_EQ(runTask(BugReport::generateBugReportBundle(config)), Outcome{bundle});
}

// A ticket needs both a success status and a textual ticketId. With 500 the ticket in the body is
// ignored, and with 200 the number 42 is not accepted. The bundle file stays on disk in every row,
// the successful upload included.
TEST_F(BugReportTest, UploadAnswersDecideTheResult) {
    struct Case {
        const char* name;
        StubServer::Reply reply;
        bool ticket;
    };
    const Case cases[] = {
        {"201 with a ticket", {201, R"({"ticketId":"T-42"})"}, true},
        {"200 without ticketId", {200, R"({"id":"T-42"})"}, false},
        {"ticketId not a text", {200, R"({"ticketId":42})"}, false},
        {"401", {401, R"({"error":"unauthorized"})"}, false},
        {"500 with a ticket", {500, R"({"ticketId":"T-42"})"}, false},
    };
    signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.reply("/api/agent/bug-report", c.reply);
        const auto result = runTask(BugReport::sendBugReport(std::nullopt, config), 10s);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->value, c.ticket ? QStringLiteral("T-42") : fileUrl());
        EXPECT_TRUE(QFile::exists(bundle));
    }
    const auto requests = console.requests();
    // One request for each row also means that a refused upload isn't repeated.
    ASSERT_EQ(requests.size(), std::size(cases));
    const auto& first = requests.front();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.header("Authorization"), "Bearer k-123");
    EXPECT_EQ(first.header("Content-Type"), "application/gzip");
    EXPECT_EQ(first.body, bundleBytes);
    EXPECT_FALSE(first.hasHeader("X-Tarnix-Note"));
}

// An empty note is treated like none. In the last note the carriage return, the line feed and the
// tab each become one blank, hence the two blanks after "two", so the text stays within a single
// header.
TEST_F(BugReportTest, NoteIsSentOnlyWhenItHasText) {
    signIn();
    console.reply("/api/agent/bug-report", {201, R"({"ticketId":"T-1"})"});
    for (const auto& note : {std::optional<QString>(""), std::optional<QString>("fans spin up"),
                             std::optional<QString>("two\r\nX-Injected: 1\tand a tab")}) {
        EXPECT_EQ(runTask(BugReport::sendBugReport(note, config), 10s), Outcome{"T-1"});
    }
    const auto requests = console.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].hasHeader("X-Tarnix-Note"));
    EXPECT_EQ(requests[1].header("X-Tarnix-Note"), "fans spin up");
    EXPECT_EQ(requests[2].header("X-Tarnix-Note"), "two  X-Injected: 1 and a tab");
    EXPECT_FALSE(requests[2].hasHeader("X-Injected"));
}

// The bundle's path comes from the agent: what it names is uploaded only when it is a regular
// file, and nothing blocks on a FIFO or reads a device without end.
TEST_F(BugReportTest, ABundlePathNamingAnythingButAFileStaysLocal) {
    signIn();
    console.reply("/api/agent/bug-report", {201, R"({"ticketId":"T-1"})"});
    // These are lambdas returning void because ASSERT macros need that; a failed one leaves just
    // the lambda, not the test.
    const std::function<void()> replacements[] = {
        [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(bundle).constData(), 0600), 0); },
        [&] { ASSERT_TRUE(QFile::link("/dev/zero", bundle)); },
    };
    for (const auto& replace : replacements) {
        // Neither mkfifo nor link replaces an existing path, so the previous round's entry has to
        // go first.
        QFile::remove(bundle);
        replace();
        EXPECT_EQ(runTask(BugReport::sendBugReport(std::nullopt, config), 10s), Outcome{fileUrl()});
    }
    EXPECT_TRUE(console.requests().empty());
}

// The sessions lack the key, lack the address, or have an address that is no usable URL; at the
// end there is no session file at all. In each case the owner still gets the bundle's local URL
// and nothing reaches the console.
TEST_F(BugReportTest, WithoutACompleteSessionTheBundleStaysLocal) {
    const QString cases[] = {
        QStringLiteral(R"(,"apiBase":"%1")").arg(console.baseUrl()),
        QStringLiteral(R"(,"apiKey":"k-123")"),
        QStringLiteral(R"(,"apiKey":"k-123","apiBase":"no host")"),
    };
    for (const QString& extra : cases) {
        SCOPED_TRACE(extra.toStdString());
        writeSession(extra);
        const auto result = runTask(BugReport::sendBugReport(std::nullopt, config), 10s);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, Outcome{fileUrl()});
    }
    QFile::remove(home.file(".tarnix/session.json"));
    EXPECT_EQ(runTask(BugReport::sendBugReport(std::nullopt, config), 10s), Outcome{fileUrl()});
    EXPECT_TRUE(console.requests().empty());
}

} // namespace

namespace {

// Takes the upload and never answers: only the upload's deadline ends the wait.
class SilentServer {
public:
    // No port is given, so the system picks a free one, which baseUrl() reports. Incoming data is
    // read and dropped so that the upload itself isn't held up. The sockets belong to the server
    // and go with it.
    SilentServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [socket] { socket->readAll(); });
        });
    }
    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
};

} // namespace

TEST_F(BugReportTest, AnUploadWithoutAnswerEndsAtItsDeadlineAndStaysLocal) {
    SilentServer silent;
    writeSession(QStringLiteral(R"(,"apiKey":"k-123","apiBase":"%1")").arg(silent.baseUrl()));
    // Far longer than runTask's five seconds, so this timeout can't be what ends the upload; the
    // 300 ms deadline has to.
    config.uploadTimeout = std::chrono::minutes(10);
    config.uploadDeadline = 300ms;
    const auto result = runTask(BugReport::sendBugReport(std::nullopt, config), 5s);
    ASSERT_TRUE(result.has_value()) << "still waiting past the deadline";
    EXPECT_EQ(*result, Outcome{fileUrl()});
}
