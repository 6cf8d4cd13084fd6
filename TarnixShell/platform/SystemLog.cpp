#include "platform/SystemLog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <QMutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>
#include <vector>

namespace {

using Priority = SystemLog::Priority;

const QByteArray defaultSocketPath = QByteArrayLiteral("/dev/log");
const QByteArray defaultJournalSocket = QByteArrayLiteral("/run/systemd/journal/socket");
const QByteArray agentSourceField = QByteArrayLiteral("TARNIX_SOURCE=agent");

QMutex logMutex;
SystemLog::Sink currentSink;
QByteArray socketPath = defaultSocketPath;
QByteArray journalSocket = defaultJournalSocket;
SystemLog::JournalSender journalSender;
// Reused for every entry: a relayed chunk is copied once into a buffer that is already there.
QByteArray journalMessage;
constexpr std::chrono::seconds journalRecheck{1};
std::optional<std::chrono::steady_clock::time_point> journalCheckedAt;
bool journalPresent = false;
// Where standard error leads, looked at once: the journal, nowhere (/dev/null), or elsewhere.
enum class StderrTarget { journal, nowhere, elsewhere };
std::optional<StderrTarget> stderrTarget;
int socketFd = -1;
int socketType = SOCK_DGRAM;
std::chrono::milliseconds retryAfter = SystemLog::defaultConnectRetry;
std::optional<std::chrono::steady_clock::time_point> lastFailedConnect;

QString render(QChar conversion, int precision, const QVariant& value) {
    switch (conversion.unicode()) {
    case 'd':
        return QString::number(value.toLongLong());
    case 'f':
        return QString::number(value.toDouble(), 'f', precision < 0 ? 6 : precision);
    default:
        return value.toString();
    }
}

// What syslog() puts in front of a message, "<13>Dec 15 09:05:03 tarnix-shell: ", with the
// month in English whatever the locale.
QByteArray syslogHeader(Priority priority) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[40];
    std::snprintf(text, sizeof text, "<%d>%s %2d %02d:%02d:%02d ",
                  LOG_USER | static_cast<int>(priority), months[local.tm_mon], local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return QByteArray(text) + SystemLog::identifier + ": ";
}

void closeSocket() {
    if (socketFd >= 0) ::close(socketFd);
    socketFd = -1;
}

bool tryConnect() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(socketPath.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));
    // A log daemon listening on a stream socket refuses a datagram one with EPROTOTYPE.
    for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
        const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            socketFd = fd;
            socketType = type;
            return true;
        }
        const int error = errno;
        ::close(fd);
        if (error != EPROTOTYPE) return false;
    }
    return false;
}

// Without a log daemon, a connect attempt before every line took an eighth of the time spent
// relaying a chunk: after a failed attempt the next one waits a while.
bool connectSocket() {
    if (socketFd >= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (lastFailedConnect && now - *lastFailedConnect < retryAfter) return false;
    if (tryConnect()) {
        lastFailedConnect.reset();
        return true;
    }
    lastFailedConnect = now;
    return false;
}

iovec part(QByteArrayView bytes) {
    return {const_cast<char*>(bytes.data()), static_cast<size_t>(bytes.size())};
}

// One datagram per line, as syslog() sends it, without running the text through printf.
void sendToSyslog(Priority priority, std::vector<iovec> parts) {
    if (!connectSocket()) return;
    const QByteArray header = syslogHeader(priority);
    parts.insert(parts.begin(), part(header));
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0 && !connectSocket()) return;
        std::vector<iovec> message = parts;
        if (socketType == SOCK_STREAM) message.push_back(part(QByteArrayView("", 1)));
        msghdr datagram{};
        datagram.msg_iov = message.data();
        datagram.msg_iovlen = message.size();
        if (::sendmsg(socketFd, &datagram, MSG_NOSIGNAL) >= 0) return;
        // Only a daemon that went away or restarted is worth connecting to again.
        if (errno != ECONNREFUSED && errno != ENOTCONN && errno != EPIPE) return;
        closeSocket();
    }
}

void writeAll(int fd, std::vector<iovec> parts) {
    size_t index = 0;
    while (index < parts.size()) {
        const ssize_t written =
            ::writev(fd, parts.data() + index, static_cast<int>(parts.size() - index));
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        auto left = static_cast<size_t>(written);
        while (index < parts.size() && left >= parts[index].iov_len)
            left -= parts[index++].iov_len;
        if (index < parts.size()) {
            parts[index].iov_base = static_cast<char*>(parts[index].iov_base) + left;
            parts[index].iov_len -= left;
        }
    }
}

// A stat of the socket per line cost as much as writing a relayed chunk: the answer holds
// for a second, as a failed syslog connect does.
bool journalRuns() {
    const auto now = std::chrono::steady_clock::now();
    if (journalCheckedAt && now - *journalCheckedAt < journalRecheck) return journalPresent;
    struct stat status {};
    journalPresent = ::stat(journalSocket.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
    journalCheckedAt = now;
    return journalPresent;
}

QByteArray priorityField(Priority priority) {
    return QByteArrayLiteral("PRIORITY=") + QByteArray::number(static_cast<int>(priority));
}

// One entry with the message's parts joined, its priority, the identifier journalctl -t
// selects, and for relayed output the source it came from.
bool sendToJournal(Priority priority, bool fromAgent, const std::vector<iovec>& parts) {
    if (!journalRuns()) return false;
    static const QByteArray identifierField = "SYSLOG_IDENTIFIER=" + SystemLog::identifier;
    journalMessage.resize(0);
    journalMessage += "MESSAGE=";
    for (const iovec& piece : parts)
        journalMessage.append(static_cast<const char*>(piece.iov_base),
                              static_cast<qsizetype>(piece.iov_len));
    const QByteArray priorityText = priorityField(priority);
    std::vector<iovec> fields{part(journalMessage), part(priorityText), part(identifierField)};
    if (fromAgent) fields.push_back(part(agentSourceField));
    const int count = static_cast<int>(fields.size());
    const int result = journalSender ? journalSender(fields.data(), count)
                                     : sd_journal_sendv(fields.data(), count);
    return result >= 0;
}

bool isNullDevice(const struct stat& status) {
    struct stat null {};
    return S_ISCHR(status.st_mode) && ::stat("/dev/null", &null) == 0 &&
           status.st_rdev == null.st_rdev;
}

// A program the session or a service manager started often has its standard error connected
// to the journal already (JOURNAL_STREAM names that stream): a second copy there would show
// every line twice. One started with standard error on /dev/null gains nothing from a write.
StderrTarget standardErrorTarget() {
    if (stderrTarget) return *stderrTarget;
    struct stat status {};
    if (::fstat(STDERR_FILENO, &status) != 0) return *(stderrTarget = StderrTarget::nowhere);
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const qsizetype colon = stream.indexOf(':');
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = stream.left(colon).toULongLong(&deviceOk);
    const qulonglong inode = stream.mid(colon + 1).toULongLong(&inodeOk);
    if (colon > 0 && deviceOk && inodeOk && device == status.st_dev && inode == status.st_ino)
        stderrTarget = StderrTarget::journal;
    else
        stderrTarget = isNullDevice(status) ? StderrTarget::nowhere : StderrTarget::elsewhere;
    return *stderrTarget;
}

void emitLine(Priority priority, bool fromAgent, std::vector<iovec> parts) {
    const bool journaled = sendToJournal(priority, fromAgent, parts);
    if (!journaled) sendToSyslog(priority, parts);
    const StderrTarget target = standardErrorTarget();
    if (target == StderrTarget::nowhere || (journaled && target == StderrTarget::journal)) return;
    parts.push_back(part("\n"));
    writeAll(STDERR_FILENO, std::move(parts));
}

} // namespace

QString SystemLog::formatLine(const char* format, const QVariantList& args) {
    const QString text = QString::fromUtf8(format);
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        qsizetype j = i + 1;
        if (text[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        int precision = -1;
        if (text[j] == u'.') {
            qsizetype k = j + 1;
            while (k < text.size() && text[k].isDigit())
                ++k;
            precision = text.mid(j + 1, k - j - 1).toInt();
            j = k;
        }
        if (j >= text.size()) {
            out += text.mid(i);
            break;
        }
        out += next < args.size() ? render(text[j], precision, args[next]) : QString();
        ++next;
        i = j;
    }
    return out;
}

void SystemLog::write(const QString& line, Priority priority) {
    QMutexLocker lock(&logMutex);
    if (currentSink) {
        currentSink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    emitLine(priority, false, {part(bytes)});
}

void SystemLog::relay(const char* prefix, QByteArrayView utf8) {
    QMutexLocker lock(&logMutex);
    if (currentSink) {
        currentSink(QString::fromUtf8(prefix) + QString::fromUtf8(utf8));
        return;
    }
    emitLine(Priority::info, true, {part(prefix), part(utf8)});
}

void SystemLog::setSink(Sink sink) {
    QMutexLocker lock(&logMutex);
    currentSink = std::move(sink);
}

void SystemLog::setSocketPath(const QByteArray& path, std::chrono::milliseconds connectRetry) {
    QMutexLocker lock(&logMutex);
    closeSocket();
    lastFailedConnect.reset();
    retryAfter = connectRetry;
    socketPath = path.isEmpty() ? defaultSocketPath : path;
}

void SystemLog::setJournal(const QByteArray& socketPath, JournalSender sender) {
    QMutexLocker lock(&logMutex);
    journalSocket = socketPath.isEmpty() ? defaultJournalSocket : socketPath;
    journalSender = std::move(sender);
    journalCheckedAt.reset();
    stderrTarget.reset();
}
