#include "platform/SystemLog.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <QMutex>
#include <sys/stat.h>
#include <sys/uio.h>
#include <syslog.h>
// Every entry would name this file and line: the message says where it comes from.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>
#include <unistd.h>
#include <vector>

namespace {

using Priority = SystemLog::Priority;

const QByteArray agentSourceField = QByteArrayLiteral("TARNIX_SOURCE=agent");

QMutex logMutex;
SystemLog::Sink currentSink;
SystemLog::EntrySink currentEntrySink;
bool syslogOpened = false;
// Reused for every entry: a relayed chunk is copied once into a buffer that is already there.
QByteArray journalMessage;
// Where standard error leads, looked at once: the journal, nowhere (/dev/null), or elsewhere.
enum class StderrTarget { journal, nowhere, elsewhere };
std::optional<StderrTarget> stderrTarget;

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

iovec part(QByteArrayView bytes) {
    return {const_cast<char*>(bytes.data()), static_cast<size_t>(bytes.size())};
}

QByteArray joined(const std::vector<iovec>& parts) {
    QByteArray text;
    for (const iovec& piece : parts)
        text.append(static_cast<const char*>(piece.iov_base),
                    static_cast<qsizetype>(piece.iov_len));
    return text;
}

// Whether a log daemon listens at `path`. A stat per line cost as much as writing a relayed
// chunk, and glibc's syslog tries to connect on every line while no daemon runs: the answer
// holds for a second.
class SocketProbe {
public:
    explicit SocketProbe(QByteArray path)
        : m_path(std::move(path)) {}
    bool present() {
        const auto now = std::chrono::steady_clock::now();
        if (m_checkedAt && now - *m_checkedAt < recheck) return m_present;
        struct stat status {};
        m_present = ::stat(m_path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
        m_checkedAt = now;
        return m_present;
    }
    void forget() { m_checkedAt.reset(); }

private:
    static constexpr std::chrono::seconds recheck{1};
    QByteArray m_path;
    std::optional<std::chrono::steady_clock::time_point> m_checkedAt;
    bool m_present = false;
};

SocketProbe journalSocket(QByteArrayLiteral("/run/systemd/journal/socket"));
SocketProbe syslogSocket(QByteArrayLiteral("/dev/log"));

// Where no journal takes the line: the C library's syslog, while a daemon listens.
void sendToSyslog(Priority priority, const std::vector<iovec>& parts) {
    if (!syslogSocket.present()) return;
    if (!syslogOpened) {
        ::openlog(SystemLog::identifier.constData(), LOG_PID, LOG_USER);
        syslogOpened = true;
    }
    ::syslog(static_cast<int>(priority), "%s", joined(parts).constData());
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

QByteArray priorityField(Priority priority) {
    return QByteArrayLiteral("PRIORITY=") + QByteArray::number(static_cast<int>(priority));
}

// One entry with the message's parts joined, its priority, the identifier journalctl -t
// selects, and for relayed output the source it came from.
bool sendToJournal(Priority priority, bool fromAgent, const std::vector<iovec>& parts,
                   const SystemLog::Fields& extra) {
    if (!journalSocket.present()) return false;
    static const QByteArray identifierField = "SYSLOG_IDENTIFIER=" + SystemLog::identifier;
    journalMessage.resize(0);
    journalMessage += "MESSAGE=";
    for (const iovec& piece : parts)
        journalMessage.append(static_cast<const char*>(piece.iov_base),
                              static_cast<qsizetype>(piece.iov_len));
    const QByteArray priorityText = priorityField(priority);
    std::vector<iovec> fields{part(journalMessage), part(priorityText), part(identifierField)};
    if (fromAgent) fields.push_back(part(agentSourceField));
    std::vector<QByteArray> own;
    own.reserve(static_cast<size_t>(extra.size()));
    for (const SystemLog::Field& field : extra)
        fields.push_back(part(own.emplace_back(field.name + '=' + field.value.toUtf8())));
    return sd_journal_sendv(fields.data(), static_cast<int>(fields.size())) >= 0;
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

void emitLine(Priority priority, bool fromAgent, std::vector<iovec> parts,
              const SystemLog::Fields& fields = {}) {
    const bool journaled = sendToJournal(priority, fromAgent, parts, fields);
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

void SystemLog::write(const QString& line, Priority priority, const Fields& fields) {
    QMutexLocker lock(&logMutex);
    if (currentEntrySink) currentEntrySink({line, priority, fields});
    if (currentSink) currentSink(line);
    if (currentSink || currentEntrySink) return;
    const QByteArray bytes = line.toUtf8();
    emitLine(priority, false, {part(bytes)}, fields);
}

void SystemLog::relay(const char* prefix, QByteArrayView utf8) {
    // The agent ends its lines with a line feed; the entry is the line without it.
    while (!utf8.isEmpty() && (utf8.back() == '\n' || utf8.back() == '\r'))
        utf8.chop(1);
    if (utf8.isEmpty()) return;
    QMutexLocker lock(&logMutex);
    if (currentSink || currentEntrySink) {
        const QString line = QString::fromUtf8(prefix) + QString::fromUtf8(utf8);
        if (currentEntrySink)
            currentEntrySink({line, Priority::info, {{"TARNIX_SOURCE", QStringLiteral("agent")}}});
        if (currentSink) currentSink(line);
        return;
    }
    emitLine(Priority::info, true, {part(prefix), part(utf8)});
}

void SystemLog::setSink(Sink sink) {
    QMutexLocker lock(&logMutex);
    currentSink = std::move(sink);
}

void SystemLog::lines(const QString& prefix, const QString& text) {
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        write(line.startsWith(prefix) ? line : prefix + line);
    }
}

void SystemLog::setEntrySink(EntrySink sink) {
    QMutexLocker lock(&logMutex);
    currentEntrySink = std::move(sink);
}

void SystemLog::recheckOutputs() {
    QMutexLocker lock(&logMutex);
    journalSocket.forget();
    syslogSocket.forget();
    stderrTarget.reset();
    if (syslogOpened) ::closelog();
    syslogOpened = false;
}
