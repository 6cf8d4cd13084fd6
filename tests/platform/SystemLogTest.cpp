/*
 * Checks how log lines are formatted and where they go: to the journal, to syslog where no journal
 * takes the line, and as a copy to standard error. The simpler tests set a sink and compare the
 * text it receives. The others work below a temporary home, with a datagram socket as the log
 * daemon, a function that records the journal's fields, and a file in place of standard error.
 * These settings outlast a single call, so the tests put them back once the lines are sent.
 */
#include "platform/SystemLog.h"

#include "TempHome.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <QFile>
#include <QRegularExpression>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

TEST(SystemLog, FormatsThePlaceholdersInOrder) {
    EXPECT_EQ(SystemLog::formatLine("tarnix agent: unexpected exit (#%d); respawning in %.0fs",
                                    {3, 16.0}),
              QStringLiteral("tarnix agent: unexpected exit (#3); respawning in 16s"));
    EXPECT_EQ(SystemLog::formatLine("tarnix: reaping %d stray agent process(es) before spawn: %@",
                                    {2, QStringLiteral("12,13")}),
              QStringLiteral("tarnix: reaping 2 stray agent process(es) before spawn: 12,13"));
    // %% becomes a single percent sign, and a %d that comes in with an argument is not expanded
    // again.
    EXPECT_EQ(SystemLog::formatLine("100%% of %@", {QStringLiteral("%d")}),
              QStringLiteral("100% of %d"));
    // A placeholder with no argument left becomes empty text, so two spaces stay after the first
    // word.
    EXPECT_EQ(SystemLog::formatLine("missing %@ and %d", {}), QStringLiteral("missing  and "));
}

TEST(SystemLog, SendsLinesToTheSinkWithArgumentsOfAnyKind) {
    QStringList lines;
    SystemLog::setSink([&](const QString& line) { lines << line; });
    SystemLog::log("tarnix: launchctl %@ failed: %@", QStringLiteral("print gui/501"), "no tool");
    SystemLog::log("tarnix agent exited with %d", qint64(-9));
    SystemLog::setSink({});
    EXPECT_EQ(lines, QStringList({"tarnix: launchctl print gui/501 failed: no tool",
                                  "tarnix agent exited with -9"}));
}

namespace {

// A log daemon of the test's own: a datagram socket below the test's home.
class LogDaemon {
public:
    // An existing socket file would make bind fail, so it is removed first. A failed bind leaves
    // the descriptor at -1, which listening() reports.
    explicit LogDaemon(const QByteArray& path)
        : m_path(path) {
        ::unlink(path.constData());
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LogDaemon() {
        if (m_fd >= 0) ::close(m_fd);
        ::unlink(m_path.constData());
    }
    bool listening() const { return m_fd >= 0; }

    // Every datagram waiting, each one whole.
    QList<QByteArray> received() const {
        QList<QByteArray> datagrams;
        QByteArray buffer(1 << 20, '\0');
        for (;;) {
            // Without waiting, recv fails once the queue is empty, which ends the loop.
            const ssize_t size = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (size < 0) return datagrams;
            datagrams << buffer.first(size);
        }
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

// The test's standard error goes to a file until this goes.
class CapturedStderr {
public:
    // Flushing first sends text already buffered to the old stream. The duplicate in m_saved is
    // what the destructor puts back, and truncating the file gives each capture an empty start.
    explicit CapturedStderr(const QString& file) {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(file).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStderr() {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved = -1;
};

// Where the journal would be: a socket of the test's own, or none, so no test line reaches the
// machine's journal; what libsystemd would have been handed is kept as fields.
class FakeJournal {
public:
    // With running false the path is set but nothing listens there. The recorder holds a pointer
    // to this object, which must therefore stay where it is until the destructor takes the
    // recorder out.
    FakeJournal(const TempHome& home, bool running)
        : m_socket(QFile::encodeName(home.file("journal.sock"))) {
        if (running) m_listener.emplace(m_socket);
        SystemLog::setJournal(m_socket, [this](const iovec* fields, int count) {
            // The fields are copied by their lengths, since the caller's buffers need not outlast
            // the call or end with a terminator.
            QList<QByteArray> entry;
            for (int i = 0; i < count; ++i)
                entry << QByteArray(static_cast<const char*>(fields[i].iov_base),
                                    static_cast<qsizetype>(fields[i].iov_len));
            entries << entry;
            return result;
        });
    }
    ~FakeJournal() { SystemLog::setJournal({}, {}); }

    QList<QList<QByteArray>> entries;
    // What the recorder returns: 0 accepts the line, a negative errno refuses it. It is read at
    // each call, so a test may set it after construction.
    int result = 0;

private:
    QByteArray m_socket;
    // Members go after the destructor body has run, so the recorder is out before this socket
    // closes.
    std::optional<LogDaemon> m_listener;
};

// Cuts the syslog header off a datagram. Only the first 64 bytes are searched, as Latin-1, so one
// character is one byte and the match length serves as a byte offset. A datagram without the
// header comes back with a marker in front, which makes the comparison fail and shows its start.
QByteArray payload(const QByteArray& datagram) {
    static const QRegularExpression header(QStringLiteral(
        "^<1[1-4]>[A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] tarnix-shell: "));
    const auto match =
        header.match(QString::fromLatin1(datagram.first(std::min<qsizetype>(64, datagram.size()))));
    return match.hasMatch() ? datagram.mid(match.capturedLength())
                            : QByteArray("no header: ") + datagram.left(64);
}

} // namespace

TEST(SystemLog, SendsEveryLineWholeToSyslogAndStandardError) {
    TempHome home;
    FakeJournal none(home, false);
    LogDaemon daemon(QFile::encodeName(home.file("log.sock")));
    ASSERT_TRUE(daemon.listening());
    SystemLog::setSocketPath(QFile::encodeName(home.file("log.sock")));
    // 64 KiB of agent output, several lines, placeholders that must stay text, UTF-8.
    QByteArray chunk;
    // Each line has 36 bytes, so the loop stops after 1820 of them, at 65520 bytes; with the 14
    // bytes of the prefix the message stays just below 64 KiB.
    while (chunk.size() < (64 << 10) - 40)
        chunk += "engine: 100% of %s %d %@ loaded \xe2\x9c\x93\n";
    {
        CapturedStderr captured(home.file("stderr"));
        SystemLog::relay("tarnix agent: ", chunk);
        SystemLog::log("tarnix agent exited with %d", 3);
    }
    const QList<QByteArray> datagrams = daemon.received();
    SystemLog::setSocketPath({});

    ASSERT_EQ(datagrams.size(), 2);
    EXPECT_EQ(payload(datagrams[0]), "tarnix agent: " + chunk);
    EXPECT_EQ(payload(datagrams[1]), "tarnix agent exited with 3");
    // The chunk ends with a newline of its own and standard error adds one per message, which
    // leaves an empty line between the two.
    EXPECT_EQ(home.read("stderr"), "tarnix agent: " + chunk + "\ntarnix agent exited with 3\n");
}

TEST(SystemLog, ConnectsAgainWhenTheLogDaemonRestarts) {
    TempHome home;
    FakeJournal none(home, false);
    const QByteArray path = QFile::encodeName(home.file("log.sock"));
    CapturedStderr quiet(home.file("stderr"));
    {
        LogDaemon first(path);
        SystemLog::setSocketPath(path);
        SystemLog::log("tarnix: one");
        ASSERT_EQ(first.received().size(), 1);
    }
    // The path is the same but the socket is new: a connection made to the first daemon does not
    // lead here, and the line must still arrive.
    LogDaemon second(path);
    SystemLog::log("tarnix: two");
    const QList<QByteArray> datagrams = second.received();
    SystemLog::setSocketPath({});
    ASSERT_EQ(datagrams.size(), 1);
    EXPECT_EQ(payload(datagrams[0]), "tarnix: two");
}

TEST(SystemLog, ReachesADaemonThatStartsLaterOnceTheRetryWaitIsOver) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::chrono::milliseconds retry;
        qsizetype delivered;
    };
    // With no wait the second line tries the socket again and arrives; within an hour's wait it
    // does not get through.
    const Case cases[] = {{"no wait", 0ms, 1}, {"within the wait", 3600s, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakeJournal none(home, false);
        const QByteArray path = QFile::encodeName(home.file("log.sock"));
        CapturedStderr quiet(home.file("stderr"));
        SystemLog::setSocketPath(path, c.retry);
        // Nobody listens yet, so this line cannot be delivered and the wait begins. It is not kept
        // for later: one datagram at most is expected.
        SystemLog::log("tarnix: before the daemon");
        LogDaemon daemon(path);
        SystemLog::log("tarnix: after it started");
        const QList<QByteArray> datagrams = daemon.received();
        SystemLog::setSocketPath({});
        ASSERT_EQ(datagrams.size(), c.delivered);
        if (c.delivered) {
            EXPECT_EQ(payload(datagrams[0]), "tarnix: after it started");
        }
        EXPECT_EQ(home.read("stderr"), "tarnix: before the daemon\ntarnix: after it started\n");
    }
}

TEST(SystemLog, RelaysChildOutputToTheSinkAsOneLine) {
    QStringList lines;
    SystemLog::setSink([&](const QString& line) { lines << line; });
    SystemLog::relay("tarnix agent: ", "caf\xc3\xa9 100%d\n");
    SystemLog::setSink({});
    EXPECT_EQ(lines, QStringList({QStringLiteral("tarnix agent: caf\u00e9 100%d\n")}));
}

TEST(SystemLog, SendsEachLineToTheJournalWithItsPriorityAndIdentifier) {
    TempHome home;
    LogDaemon syslog(QFile::encodeName(home.file("log.sock")));
    SystemLog::setSocketPath(QFile::encodeName(home.file("log.sock")));
    FakeJournal journal(home, true);
    {
        CapturedStderr captured(home.file("stderr"));
        SystemLog::error("tarnix: systemctl %@ failed: %@", QStringLiteral("start"), "exit 1");
        SystemLog::warning("tarnix: ignoring %@", QStringLiteral("a.json"));
        SystemLog::log("tarnix agent exited with %d", 0);
        SystemLog::relay("tarnix agent: ", "loading\nready\n");
    }
    const QList<QByteArray> datagrams = syslog.received();
    SystemLog::setSocketPath({});

    // The priorities are the syslog levels: 3 error, 4 warning, 5 notice for log(), 6 info for
    // relayed output, which also names its source in a field.
    const QByteArray id = "SYSLOG_IDENTIFIER=tarnix-shell";
    EXPECT_EQ(
        journal.entries,
        (QList<QList<QByteArray>>{
            {"MESSAGE=tarnix: systemctl start failed: exit 1", "PRIORITY=3", id},
            {"MESSAGE=tarnix: ignoring a.json", "PRIORITY=4", id},
            {"MESSAGE=tarnix agent exited with 0", "PRIORITY=5", id},
            {"MESSAGE=tarnix agent: loading\nready\n", "PRIORITY=6", id, "TARNIX_SOURCE=agent"},
        }));
    EXPECT_TRUE(datagrams.isEmpty()) << "syslog is only the fallback";
    EXPECT_EQ(home.read("stderr"), "tarnix: systemctl start failed: exit 1\n"
                                   "tarnix: ignoring a.json\n"
                                   "tarnix agent exited with 0\n"
                                   "tarnix agent: loading\nready\n\n");
}

TEST(SystemLog, FallsBackToSyslogWithThePriorityWhereNoJournalTakesTheLine) {
    struct Case {
        const char* name;
        bool journalRunning;
        int journalResult;
    };
    const Case cases[] = {{"no journal socket", false, 0},
                          {"the journal refuses", true, -ECONNREFUSED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        LogDaemon syslog(QFile::encodeName(home.file("log.sock")));
        SystemLog::setSocketPath(QFile::encodeName(home.file("log.sock")));
        FakeJournal journal(home, c.journalRunning);
        journal.result = c.journalResult;
        {
            CapturedStderr captured(home.file("stderr"));
            SystemLog::error("tarnix: one");
            SystemLog::warning("tarnix: two");
            SystemLog::relay("tarnix agent: ", "three");
        }
        const QList<QByteArray> datagrams = syslog.received();
        SystemLog::setSocketPath({});
        // A journal that refuses was still offered the three lines; without a socket the recorder
        // is not called at all.
        EXPECT_EQ(journal.entries.size(), c.journalRunning ? 3 : 0);
        ASSERT_EQ(datagrams.size(), 3);
        // The number is facility 1 times 8 plus the priority: 8 + 3 for error, 8 + 4 for warning,
        // 8 + 6 for relayed output.
        EXPECT_TRUE(datagrams[0].startsWith("<11>"));
        EXPECT_TRUE(datagrams[1].startsWith("<12>"));
        EXPECT_TRUE(datagrams[2].startsWith("<14>"));
        EXPECT_EQ(payload(datagrams[0]), "tarnix: one");
        EXPECT_EQ(payload(datagrams[2]), "tarnix agent: three");
        EXPECT_EQ(home.read("stderr"), "tarnix: one\ntarnix: two\ntarnix agent: three\n");
    }
}

TEST(SystemLog, LeavesOutTheStandardErrorCopyWhenThatStreamIsTheJournal) {
    TempHome home;
    const QByteArray saved = qgetenv("JOURNAL_STREAM");
    struct Case {
        const char* name;
        bool sameStream;
        int journalResult;
        QByteArray expected;
    };
    const Case cases[] = {
        {"standard error is the journal", true, 0, ""},
        {"another stream", false, 0, "tarnix: one\n"},
        {"the journal refused the line", true, -ECONNREFUSED, "tarnix: one\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CapturedStderr captured(home.file("stderr"));
            struct stat status {};
            ASSERT_EQ(::fstat(STDERR_FILENO, &status), 0);
            // JOURNAL_STREAM holds the device and inode of the stream that leads to the journal.
            // Taking them from the capture file makes it pass for the journal; an inode one higher
            // names another stream.
            const auto inode = static_cast<qulonglong>(status.st_ino) + (c.sameStream ? 0 : 1);
            qputenv("JOURNAL_STREAM", QByteArray::number(static_cast<qulonglong>(status.st_dev)) +
                                          ':' + QByteArray::number(inode));
            FakeJournal journal(home, true);
            journal.result = c.journalResult;
            // No daemon listens there, so a refused line has standard error as its only way out.
            SystemLog::setSocketPath(QFile::encodeName(home.file("no-syslog.sock")));
            SystemLog::error("tarnix: one");
            SystemLog::setSocketPath({});
        }
        EXPECT_EQ(home.read("stderr"), c.expected);
    }
    // A null value means the variable was unset, which is not the same as set but empty.
    if (saved.isNull())
        qunsetenv("JOURNAL_STREAM");
    else
        qputenv("JOURNAL_STREAM", saved);
}
