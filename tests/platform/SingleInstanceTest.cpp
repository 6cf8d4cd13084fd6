#include "platform/SingleInstance.h"

#include "platform/SystemLog.h"
#include "RunTask.h"
#include "TempHome.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <sys/socket.h>
#include <sys/stat.h>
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
    waitUntil([&] { return done.load(); });
    launch.join();
    return claimed;
}

// A script's status request, from another thread while this one lets the copy answer.
SingleInstance::StatusAnswer queryBeside(const QString& name, SingleInstancePolicy policy = {}) {
    SingleInstance::StatusAnswer answer;
    std::atomic<bool> done = false;
    std::thread script([&] {
        answer = SingleInstance(name, policy).queryStatus();
        done = true;
    });
    waitUntil([&] { return done.load(); }, std::chrono::seconds(30));
    script.join();
    return answer;
}

// A folder whose own path is `bytes` long, private to the user as a runtime folder must be.
QString folderOfLength(const TempHome& home, qsizetype bytes) {
    const QString path = home.path() + '/' + QString(bytes - home.path().size() - 1, 'd');
    EXPECT_TRUE(QDir().mkpath(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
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
    for (const QByteArray& reply : {QByteArray(), QByteArray("hello\n")}) {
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
    using Outcome = SingleInstance::StatusAnswer::Outcome;
    EXPECT_EQ(queryBeside(name).outcome, Outcome::nobody);

    SingleInstance running(name);
    ASSERT_TRUE(running.claim());
    int activations = 0;
    QObject::connect(&running, &SingleInstance::activationRequested, [&] { ++activations; });
    EXPECT_EQ(queryBeside(name).outcome, Outcome::noAnswer) << "no status before a provider is set";

    const QByteArray document = "{\"serving\":true," + QByteArray(20000, ' ') + "}";
    running.setStatusProvider([&] { return document; });
    const auto answer = queryBeside(name);
    EXPECT_EQ(answer.outcome, Outcome::answered);
    EXPECT_EQ(answer.document, document.trimmed());
    EXPECT_EQ(activations, 0) << "asking for the status brings no window forward";

    running.setStatusProvider([] { return QByteArray(SingleInstance::maxStatusBytes + 10, 'x'); });
    EXPECT_EQ(queryBeside(name).outcome, Outcome::noAnswer) << "an oversized answer is refused";
}

// A listener that never finishes its answer, whether it trickles bytes or stays silent, holds
// the request no longer than its one deadline.
TEST(SingleInstance, AStatusRequestEndsAtItsDeadline) {
    for (const bool trickles : {true, false}) {
        SCOPED_TRACE(trickles ? "a byte every 20 ms" : "silent");
        TempHome home;
        const QString name = uniqueName();
        QLocalServer listener;
        ASSERT_TRUE(listener.listen(name));
        QList<QLocalSocket*> clients;
        QObject::connect(&listener, &QLocalServer::newConnection, [&] {
            QLocalSocket* client = listener.nextPendingConnection();
            clients.append(client);
            if (trickles) client->write("tarnix-shell ok\n");
        });
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, [&] {
            for (QLocalSocket* client : clients)
                if (trickles) client->write(" ");
        });
        drip.start(20);

        SingleInstance::StatusAnswer answer;
        std::atomic<bool> done = false;
        std::thread script([&] {
            answer = SingleInstance(name, SingleInstancePolicy{std::chrono::milliseconds(300)})
                         .queryStatus();
            done = true;
        });
        // Far beyond the deadline: only a request without one is still waiting then.
        EXPECT_TRUE(waitUntil([&] { return done.load(); }, std::chrono::seconds(20)));
        drip.stop();
        for (QLocalSocket* client : clients)
            client->abort();
        script.join();
        EXPECT_EQ(answer.outcome, SingleInstance::StatusAnswer::Outcome::timedOut);
        EXPECT_TRUE(answer.document.isEmpty());
    }
}

// A runtime folder so deep that the socket path does not fit in sun_path: the settings
// folder's shorter path serves instead, so a second launch still finds the first. With no
// path short enough the copy says why and runs on its own.
TEST(SingleInstance, ASocketPathTooLongFallsBackToTheSettingsFolder) {
    TempHome home;
    const qsizetype suffix = QStringLiteral("/tarnix-shell-0123456789ab").size();
    const QString fitting = folderOfLength(home, SingleInstance::maxNameBytes - suffix);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fitting));
    {
        const QString longest = SingleInstance::defaultName();
        EXPECT_TRUE(longest.startsWith(fitting + '/')) << longest.toStdString();
        SingleInstance atTheLimit(longest);
        ASSERT_TRUE(atTheLimit.claim());
        EXPECT_EQ(claimBeside(longest), false) << "the longest path that fits still binds";
    }

    const QString tooLong = folderOfLength(home, SingleInstance::maxNameBytes - suffix + 1);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tooLong));
    const QString name = SingleInstance::defaultName();
    EXPECT_EQ(name, home.file(".config/tarnix/tarnix-shell.socket"));
    SingleInstance first(name);
    ASSERT_TRUE(first.claim()) << "the settings folder is made for it";
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    EXPECT_EQ(claimBeside(SingleInstance::defaultName()), false) << "no silent second copy";
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));

    QStringList logged;
    SystemLog::setSink([&](const QString& line) { logged.append(line); });
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folderOfLength(home, 90)));
    const QString nowhere = SingleInstance::defaultName();
    EXPECT_TRUE(nowhere.startsWith(tooLong + '/'));
    EXPECT_EQ(claimBeside(nowhere), true);
    SystemLog::setSink({});
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains("too long for a local socket"))
        << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(nowhere));
}

namespace {
// Sets TMPDIR and XDG_RUNTIME_DIR (unset when empty) for one launch; restores TMPDIR when it
// goes (TempHome restores the runtime folder).
struct LaunchEnvironment {
    QByteArray tmpBefore = qgetenv("TMPDIR");
    void set(const QString& tmp, const QString& runtime) {
        qputenv("TMPDIR", QFile::encodeName(tmp));
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    ~LaunchEnvironment() {
        if (tmpBefore.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpBefore);
    }
};
} // namespace

// Cron, a su shell and a desktop session start copies with different temporary and runtime
// folders: whichever starts later finds the running copy, which comes forward, and a script
// from any of them reaches it.
TEST(SingleInstance, OneCopyPerHomeWhateverTheTemporaryAndRuntimeFolders) {
    const struct {
        const char* name;
        bool firstHasRuntime;
        bool laterHasRuntime;
    } cases[] = {
        {"neither has a runtime folder", false, false},
        {"only the first has one", true, false},
        {"only the later one has one", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        LaunchEnvironment environment;
        const QString runtime = home.file("run");
        environment.set(home.file("tmp-first"), c.firstHasRuntime ? runtime : QString());
        SingleInstance first(SingleInstance::defaultName());
        ASSERT_TRUE(first.claim());
        int activations = 0;
        QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
        first.setStatusProvider([] { return QByteArray("{}"); });
        first.setCommandHandler([](const QStringList& words, SingleInstance::CommandReply reply) {
            reply.finish(0, words.join(' '));
        });
        if (!c.firstHasRuntime) {
            EXPECT_EQ(SingleInstance::defaultName(),
                      home.file(".config/tarnix/tarnix-shell.socket"))
                << "bound to the home, not to TMPDIR";
        }

        environment.set(home.file("tmp-later"), c.laterHasRuntime ? runtime : QString());
        EXPECT_EQ(claimBeside(SingleInstance::defaultName()), false);
        EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
        EXPECT_EQ(queryBeside(SingleInstance::defaultName()).outcome,
                  SingleInstance::StatusAnswer::Outcome::answered);
        SingleInstance::CommandAnswer command;
        std::atomic<bool> done = false;
        std::thread script([&] {
            command = SingleInstance(SingleInstance::defaultName()).sendCommand({"pause"}, {});
            done = true;
        });
        waitUntil([&] { return done.load(); });
        script.join();
        EXPECT_EQ(command.outcome, SingleInstance::CommandAnswer::Outcome::answered);
        EXPECT_EQ(command.text, "pause");
    }
}

// A copy that holds the lock but does not answer, or a lock that names no usable socket, still
// keeps a second copy out: two would fight over one home's agent. The refusal is logged.
TEST(SingleInstance, ALockHeldByACopyThatDoesNotAnswerKeepsASecondOneOut) {
    const QByteArray records[] = {"", "relative/socket\n", "/nowhere/socket\n",
                                  "/nowhere/a\n/nowhere/b\n"};
    for (const QByteArray& record : records) {
        SCOPED_TRACE(record.constData());
        TempHome home;
        home.write(".config/tarnix/tarnix-shell.lock", record);
        QFile lock(home.file(".config/tarnix/tarnix-shell.lock"));
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(lock.handle(), F_OFD_SETLK, &range), 0);

        QStringList logged;
        SystemLog::setSink([&](const QString& line) { logged.append(line); });
        EXPECT_EQ(claimBeside(SingleInstance::defaultName()), false);
        SystemLog::setSink({});
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged.first().contains("did not answer")) << logged.first().toStdString();
        lock.close();
        EXPECT_EQ(claimBeside(SingleInstance::defaultName()), true) << "a lock let go is free";
    }
}

// The agent and the tools a copy starts do not inherit its lock: once the copy is gone, the
// next launch runs even while they live on.
TEST(SingleInstance, TheLockGoesWithTheCopyNotWithItsChildren) {
    TempHome home;
    QProcess child;
    {
        SingleInstance first(uniqueName());
        ASSERT_TRUE(first.claim());
        child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("100")});
        ASSERT_TRUE(child.waitForStarted());
    }
    EXPECT_EQ(claimBeside(uniqueName()), true);
    child.kill();
    child.waitForFinished();
}

// A link, a FIFO or a folder planted at the lock's path is neither followed nor waited on: the
// copy says why and the socket alone keeps a second one out.
TEST(SingleInstance, ALockPathThatIsNotAFileLeavesTheSocketToKeepASecondCopyOut) {
    const struct {
        const char* name;
        std::function<void(const QString& path, const TempHome& home)> plant;
    } cases[] = {
        {"a link to a file not there yet",
         [](const QString& path, const TempHome& home) {
             ASSERT_TRUE(QFile::link(home.file("elsewhere"), path));
         }},
        {"a FIFO", [](const QString& path,
                      const TempHome&) { ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0); }},
        {"a folder",
         [](const QString& path, const TempHome&) { ASSERT_TRUE(QDir().mkpath(path)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        QDir().mkpath(home.file(".config/tarnix"));
        c.plant(home.file(".config/tarnix/tarnix-shell.lock"), home);
        QStringList logged;
        SystemLog::setSink([&](const QString& line) { logged.append(line); });
        SingleInstance first(SingleInstance::defaultName());
        EXPECT_TRUE(first.claim());
        EXPECT_EQ(claimBeside(SingleInstance::defaultName()), false);
        SystemLog::setSink({});
        ASSERT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
        EXPECT_TRUE(logged.first().contains("cannot lock")) << logged.first().toStdString();
        EXPECT_FALSE(QFile::exists(home.file("elsewhere")));
    }
}
