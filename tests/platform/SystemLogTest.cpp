#include "platform/SystemLog.h"

#include "TempHome.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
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

// A datagram socket of the test's own that records what is sent to it.
class Listener {
public:
    explicit Listener(const QString& path)
        : m_path(QFile::encodeName(path)) {
        ::unlink(m_path.constData());
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_path.constData(), static_cast<size_t>(m_path.size()));
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Listener() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool listening() const { return m_fd >= 0; }
    // Closed but left in place: a journal that went away, whose socket refuses.
    void stop() {
        ::close(m_fd);
        m_fd = -1;
    }

    // Every datagram waiting, each one whole.
    QList<QByteArray> received() const {
        QList<QByteArray> datagrams;
        QByteArray buffer(1 << 20, '\0');
        while (m_fd >= 0) {
            const ssize_t size = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (size < 0) break;
            datagrams << buffer.first(size);
        }
        return datagrams;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

// The journal's native datagram: NAME=value lines, or NAME, a little-endian 64-bit length and
// the value for one that holds a line feed.
QList<QByteArray> journalFields(const QByteArray& datagram) {
    QList<QByteArray> fields;
    qsizetype at = 0;
    while (at < datagram.size()) {
        const qsizetype end = datagram.indexOf('\n', at);
        const qsizetype equals = datagram.indexOf('=', at);
        if (end < 0) return fields << "unterminated: " + datagram.mid(at);
        if (equals >= 0 && equals < end) {
            fields << datagram.mid(at, end - at);
            at = end + 1;
            continue;
        }
        const QByteArray name = datagram.mid(at, end - at);
        quint64 size = 0;
        for (int i = 7; i >= 0; --i)
            size = (size << 8) | static_cast<quint8>(datagram.at(end + 1 + i));
        fields << name + '=' + datagram.mid(end + 9, static_cast<qsizetype>(size));
        at = end + 9 + static_cast<qsizetype>(size) + 1;
    }
    return fields;
}

// glibc's syslog line, "<PRI>Mmm dd hh:mm:ss tarnix-shell[PID]: text": the priority and text.
std::pair<int, QByteArray> syslogLine(const QByteArray& datagram) {
    static const QRegularExpression line(
        QStringLiteral("^<([0-9]+)>[A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "
                       "tarnix-shell\\[[0-9]+\\]: (.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto match = line.match(QString::fromUtf8(datagram));
    if (!match.hasMatch()) return {-1, datagram};
    return {match.captured(1).toInt(), match.captured(2).toUtf8()};
}

// The machine as the log sees it, in a child process with mounts of its own: the folder
// `run` is /run (with or without systemd/journal/socket) and `dev` is /dev (with or without
// log). libsystemd and the C library write to fixed paths, so this is how the real ones are
// pointed at the test's listeners; nothing outside the child changes.
class PrivateMachine {
public:
    PrivateMachine(const TempHome& home)
        : m_home(home) {
        QDir().mkpath(home.file("run/systemd/journal"));
        QDir().mkpath(home.file("dev"));
    }
    QString journalSocket() const { return m_home.file("run/systemd/journal/socket"); }
    QString syslogSocket() const { return m_home.file("dev/log"); }

    // Runs `body` there with standard error in the file `stderr`; false when this machine
    // cannot give a process mounts of its own (not root).
    bool run(const std::function<void()>& body) const {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const int err = ::open(QFile::encodeName(m_home.file("stderr")).constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(err, STDERR_FILENO);
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(77);
            const QByteArray run = QFile::encodeName(m_home.file("run"));
            const QByteArray dev = QFile::encodeName(m_home.file("dev"));
            if (::mount(run.constData(), "/run", nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(dev.constData(), "/dev", nullptr, MS_BIND, nullptr) != 0)
                ::_exit(78);
            SystemLog::recheckOutputs();
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        return true;
    }

private:
    const TempHome& m_home;
};

#define RUN_IN(machine, body)                                                                      \
    if (!(machine).run(body)) GTEST_SKIP() << "no private mounts here (needs root)"

} // namespace

// Through libsystemd itself: every entry carries its priority, the identifier journalctl -t
// selects and its own fields; a relayed chunk comes whole (64 KiB) without its final line
// feed, and syslog stays unused while the journal takes the lines.
TEST(SystemLog, SendsEachLineToTheJournalWithItsPriorityIdentifierAndFields) {
    TempHome home;
    PrivateMachine machine(home);
    Listener journal(machine.journalSocket());
    Listener syslog(machine.syslogSocket());
    ASSERT_TRUE(journal.listening() && syslog.listening());
    QByteArray chunk;
    while (chunk.size() < (64 << 10) - 40)
        chunk += "engine: 100% of %s %d %@ loaded \xe2\x9c\x93\n";
    RUN_IN(machine, [&] {
        SystemLog::error("tarnix: systemctl %@ failed: %@", QStringLiteral("start"), "exit 1");
        SystemLog::warning("tarnix: ignoring %@", QStringLiteral("a.json"));
        SystemLog::entry(SystemLog::Priority::error, {{"TARNIX_STATE", "crashing"}},
                         "tarnix agent: unexpected exit (#%d)", 3);
        SystemLog::log("tarnix agent exited with %d", 0);
        SystemLog::relay("tarnix agent: ", "loading\nready\n");
        SystemLog::relay("tarnix agent: ", chunk);
        SystemLog::relay("tarnix agent: ", "\n");
    });

    // Each entry as its fields joined by " | ", readable when it differs.
    QStringList entries;
    for (const QByteArray& datagram : journal.received())
        entries << QString::fromUtf8(journalFields(datagram).join(" | "));
    const QString id = QStringLiteral("SYSLOG_IDENTIFIER=tarnix-shell");
    EXPECT_EQ(entries, QStringList({
                           "MESSAGE=tarnix: systemctl start failed: exit 1 | PRIORITY=3 | " + id,
                           "MESSAGE=tarnix: ignoring a.json | PRIORITY=4 | " + id,
                           "MESSAGE=tarnix agent: unexpected exit (#3) | PRIORITY=3 | " + id +
                               " | TARNIX_STATE=crashing",
                           "MESSAGE=tarnix agent exited with 0 | PRIORITY=6 | " + id,
                           "MESSAGE=tarnix agent: loading\nready | PRIORITY=6 | " + id +
                               " | TARNIX_SOURCE=agent",
                           "MESSAGE=tarnix agent: " + QString::fromUtf8(chunk.chopped(1)) +
                               " | PRIORITY=6 | " + id + " | TARNIX_SOURCE=agent",
                       }));
    EXPECT_TRUE(syslog.received().isEmpty()) << "syslog is only the fallback";
    EXPECT_EQ(home.read("stderr"), "tarnix: systemctl start failed: exit 1\n"
                                   "tarnix: ignoring a.json\n"
                                   "tarnix agent: unexpected exit (#3)\n"
                                   "tarnix agent exited with 0\n"
                                   "tarnix agent: loading\nready\n"
                                   "tarnix agent: " +
                                       chunk);
}

// Without a journal, or with one whose socket refuses, syslog(3) takes each line with its
// priority (facility user: 8 + priority).
TEST(SystemLog, FallsBackToSyslogWithThePriorityWhereNoJournalTakesTheLine) {
    struct Case {
        const char* name;
        bool journalSocket;
        bool syslogDaemon;
    };
    const Case cases[] = {{"no journal socket", false, true},
                          {"the journal refuses", true, true},
                          {"neither journal nor syslog: standard error only", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        PrivateMachine machine(home);
        std::optional<Listener> journal;
        if (c.journalSocket) journal.emplace(machine.journalSocket()).stop();
        std::optional<Listener> syslog;
        if (c.syslogDaemon) syslog.emplace(machine.syslogSocket());
        RUN_IN(machine, [] {
            SystemLog::error("tarnix: one");
            SystemLog::warning("tarnix: two %d%%", 100);
            SystemLog::relay("tarnix agent: ", "three %s\n");
        });
        QList<std::pair<int, QByteArray>> lines;
        for (const QByteArray& datagram : syslog ? syslog->received() : QList<QByteArray>())
            lines << syslogLine(datagram);
        using Lines = QList<std::pair<int, QByteArray>>;
        const Lines expected{
            {11, "tarnix: one"}, {12, "tarnix: two 100%"}, {14, "tarnix agent: three %s"}};
        EXPECT_EQ(lines, c.syslogDaemon ? expected : Lines());
        EXPECT_EQ(home.read("stderr"), "tarnix: one\ntarnix: two 100%\ntarnix agent: three %s\n");
    }
}

// A program the service manager started often has standard error in the journal already: a
// second copy there would show every line twice.
TEST(SystemLog, LeavesOutTheStandardErrorCopyWhenThatStreamIsTheJournal) {
    struct Case {
        const char* name;
        bool sameStream;
        bool journalListens;
        QByteArray expected;
    };
    const Case cases[] = {
        {"standard error is the journal", true, true, ""},
        {"another stream", false, true, "tarnix: one\n"},
        {"the journal refused the line", true, false, "tarnix: one\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        PrivateMachine machine(home);
        Listener journal(machine.journalSocket());
        if (!c.journalListens) journal.stop();
        RUN_IN(machine, [&c] {
            struct stat status {};
            ::fstat(STDERR_FILENO, &status);
            const auto inode = static_cast<qulonglong>(status.st_ino) + (c.sameStream ? 0 : 1);
            qputenv("JOURNAL_STREAM", QByteArray::number(static_cast<qulonglong>(status.st_dev)) +
                                          ':' + QByteArray::number(inode));
            SystemLog::recheckOutputs();
            SystemLog::error("tarnix: one");
        });
        EXPECT_EQ(home.read("stderr"), c.expected);
        EXPECT_EQ(journal.received().size(), c.journalListens ? 1 : 0);
    }
}

TEST(SystemLog, RelaysChildOutputToTheSinkWithoutItsFinalLineFeeds) {
    QStringList lines;
    SystemLog::setSink([&](const QString& line) { lines << line; });
    SystemLog::relay("tarnix agent: ", "caf\xc3\xa9 100%d\n");
    SystemLog::relay("tarnix agent: ", "two\nlines\r\n\n");
    SystemLog::relay("tarnix agent: ", "\n");
    SystemLog::setSink({});
    EXPECT_EQ(lines, QStringList({QStringLiteral("tarnix agent: caf\u00e9 100%d"),
                                  QStringLiteral("tarnix agent: two\nlines")}));
}

// A helper's output is one entry per line; a console script that already names itself keeps
// one prefix, not two.
TEST(SystemLog, LogsAHelpersOutputLineByLineUnderOnePrefix) {
    QStringList lines;
    SystemLog::setSink([&](const QString& line) { lines << line; });
    SystemLog::lines(QStringLiteral("tarnix uninstall: "),
                     QStringLiteral("tarnix uninstall: machine deregistered\n"
                                    "removing ~/.tarnix\r\n\n   \n"
                                    "  indented 100%d\n"
                                    "tarnix uninstallation"));
    SystemLog::setSink({});
    EXPECT_EQ(lines, QStringList({"tarnix uninstall: machine deregistered",
                                  "tarnix uninstall: removing ~/.tarnix",
                                  "tarnix uninstall:   indented 100%d",
                                  "tarnix uninstall: tarnix uninstallation"}));
}
