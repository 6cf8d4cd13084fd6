/*
 * Checks that one running copy holds a name, that later launches hand it their request and back
 * off, and that a script can ask it for its status. The running copy lives on the test's thread
 * and answers from its event loop, so the other side gets a thread of its own while waitUntil
 * keeps the loop turning. A claim of true means the launch goes on, false that a running copy was
 * found. Other tests put a stale socket file, another temp folder or a foreign listener in the
 * way.
 */
#include "platform/SingleInstance.h"

#include "RunTask.h"
#include "TempHome.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
// A random name per call keeps a test apart from other runs; it is no absolute path, so the socket
// lands in the temp folder.
QString uniqueName() {
    return "tarnix-test-" + QUuid::createUuid().toString(QUuid::Id128);
}

// A later launch is another process; here it is another thread, while this thread's event loop
// lets the running copy answer.
std::optional<bool>
claimBeside(const QString& name,
            SingleInstance::Request request = SingleInstance::Request::activate) {
    std::optional<bool> claimed;
    std::atomic<bool> done = false;
    std::thread launch([&] {
        SingleInstance next(name);
        claimed = next.claim(request);
        done = true;
    });
    // Joining at once would block the event loop the running copy answers from. The result is read
    // only after the join, when the thread can no longer write it.
    waitUntil([&] { return done.load(); });
    launch.join();
    return claimed;
}
} // namespace

TEST(SingleInstance, ASecondLaunchBringsTheFirstForwardAndBacksOff) {
    TempHome home;
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    int settings = 0;
    QObject::connect(&first, &SingleInstance::settingsRequested, [&] { ++settings; });

    EXPECT_EQ(claimBeside(name), false);
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
    EXPECT_EQ(claimBeside(name, SingleInstance::Request::openSettings), false);
    EXPECT_TRUE(waitUntil([&] { return settings == 1; }));
    // The settings request raises its own signal and no activation besides.
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, AStaleSocketFromACrashedCopyDoesNotBlockTheNextLaunch) {
    TempHome home;
    const QString name = uniqueName();
    // A socket file bound and never cleaned up, as a killed copy leaves it.
    const QByteArray path = QFile::encodeName(QDir::tempPath() + "/" + name);
    // Closing a bound socket leaves its file behind, with nobody listening on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));

    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
    // A second launch that backs off shows that the new copy is really answering on the name.
    EXPECT_EQ(claimBeside(name), false);
}

TEST(SingleInstance, EachHomeFolderHasItsOwnInstance) {
    QString names[2];
    // The name is stable within one home folder and differs between the two; the first home is
    // gone before the second is made.
    for (QString& name : names) {
        TempHome home;
        name = SingleInstance::defaultName();
        EXPECT_EQ(name, SingleInstance::defaultName());
    }
    EXPECT_NE(names[0], names[1]);
}

TEST(SingleInstance, ALaunchWithAnotherTempFolderFindsTheRunningCopy) {
    TempHome home;
    QTemporaryDir firstTmp, secondTmp;
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", firstTmp.path().toUtf8());
    SingleInstance first(SingleInstance::defaultName());
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(SingleInstance::defaultName().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));

    // The name is a path below XDG_RUNTIME_DIR, so a new TMPDIR does not move it.
    qputenv("TMPDIR", secondTmp.path().toUtf8());
    EXPECT_EQ(claimBeside(SingleInstance::defaultName()), false);
    if (tmpBefore.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpBefore);
}

// Another program listening on the name (it reads, or says something else) is not a running
// copy: the launch goes on instead of leaving silently.
TEST(SingleInstance, AListenerThatIsNotTarnixDoesNotStopTheLaunch) {
    // The empty reply makes a listener that reads and stays silent, the other one that answers
    // with something no running copy would say.
    for (const QByteArray reply : {QByteArray(), QByteArray("hello\n")}) {
        SCOPED_TRACE(reply.constData());
        TempHome home;
        const QString name = SingleInstance::defaultName();
        QLocalServer squatter;
        ASSERT_TRUE(squatter.listen(name));
        QObject::connect(&squatter, &QLocalServer::newConnection, [&] {
            QLocalSocket* client = squatter.nextPendingConnection();
            QObject::connect(client, &QLocalSocket::readyRead, [client, reply] {
                client->readAll();
                if (!reply.isEmpty()) client->write(reply);
            });
        });
        EXPECT_EQ(claimBeside(name), true);
        EXPECT_TRUE(squatter.isListening());
    }
}

// A script asks the running copy for its status without claiming anything.
TEST(SingleInstance, AStatusRequestGetsTheProvidersDocument) {
    TempHome home;
    const QString name = uniqueName();
    const auto queryBeside = [&name] {
        SingleInstance::StatusAnswer answer;
        std::atomic<bool> done = false;
        std::thread script([&] {
            answer = SingleInstance(name).queryStatus();
            done = true;
        });
        waitUntil([&] { return done.load(); });
        script.join();
        return answer;
    };
    using Outcome = SingleInstance::StatusAnswer::Outcome;
    EXPECT_EQ(queryBeside().outcome, Outcome::nobody);

    SingleInstance running(name);
    ASSERT_TRUE(running.claim());
    int activations = 0;
    QObject::connect(&running, &SingleInstance::activationRequested, [&] { ++activations; });
    EXPECT_EQ(queryBeside().outcome, Outcome::noAnswer) << "no status before a provider is set";

    // The 20000 spaces lie between the braces, where trimmed() leaves them, so a client that
    // stopped after a first short read would lose the closing brace.
    const QByteArray document = "{\"serving\":true," + QByteArray(20000, ' ') + "}";
    running.setStatusProvider([&] { return document; });
    const auto answer = queryBeside();
    EXPECT_EQ(answer.outcome, Outcome::answered);
    EXPECT_EQ(answer.document, document.trimmed());
    EXPECT_EQ(activations, 0) << "asking for the status brings no window forward";

    // Ten bytes over the limit: the answer is dropped as a whole, not cut to size.
    running.setStatusProvider([] { return QByteArray(SingleInstance::maxStatusBytes + 10, 'x'); });
    EXPECT_EQ(queryBeside().outcome, Outcome::noAnswer) << "an oversized answer is refused";
}
