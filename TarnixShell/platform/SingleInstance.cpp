#include "platform/SingleInstance.h"

#include "platform/FileDescriptor.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray activateMessage("activate\n");
const QByteArray settingsMessage("settings\n");
const QByteArray statusMessage("status\n");
// Followed by the command's words as one JSON array on one line; answered with one JSON object
// per line: {"line": text} for each line printed meanwhile, then {"exit": status, "text": text}.
const QByteArray commandMessage("command\n");
const char* const requestProperty = "tarnixRequest";
// The running copy confirms a request, so that any other program listening on the name is not
// taken for it.
const QByteArray acknowledgement("tarnix-shell ok\n");
constexpr int answerTimeoutMs = 1000;

// Measured: QLocalServer refuses a name that leaves less than two bytes of sun_path spare.
static_assert(SingleInstance::maxNameBytes == sizeof(sockaddr_un{}.sun_path) - 2);

QString settingsFolder() {
    return Paths::configHome() + QStringLiteral("/tarnix");
}

// Where the socket lies: a bare name goes into the temporary folder.
QString socketPath(const QString& name) {
    return name.contains(u'/') ? name : QDir::tempPath() + u'/' + name;
}

bool fits(const QString& name) {
    return QFile::encodeName(socketPath(name)).size() <= SingleInstance::maxNameBytes;
}

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
}

QString lockPath() {
    return settingsFolder() + QStringLiteral("/tarnix-shell.lock");
}

// Never a link or a FIFO planted at the path; never inherited by the agent or a tool.
int openLock(int flags) {
    const int fd = ::open(QFile::encodeName(lockPath()).constData(),
                          flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat status {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A lock of the open file description: it conflicts with every other opening, in this process
// or another, and goes when the copy's descriptor closes, however the copy ends.
struct flock wholeFile() {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    return range;
}

// The socket that the copy holding the lock wrote into it; nothing while nobody holds it.
std::optional<QString> lockHoldersName() {
    const FileDescriptor lock(openLock(O_RDONLY));
    struct flock range = wholeFile();
    if (lock.get() < 0 || ::fcntl(lock.get(), F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK)
        return std::nullopt;
    QByteArray recorded(SingleInstance::maxNameBytes + 1, '\0');
    const ssize_t size = ::pread(lock.get(), recorded.data(), recorded.size(), 0);
    recorded.truncate(std::max<ssize_t>(size, 0));
    if (!recorded.startsWith('/') || !recorded.endsWith('\n') || recorded.count('\n') != 1)
        return std::nullopt;
    return QFile::decodeName(recorded.chopped(1));
}

} // namespace

SingleInstance::SingleInstance(QString name, SingleInstancePolicy policy, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_policy(policy) {}

SingleInstance::~SingleInstance() = default;

// Named after the home folder, in the user's private runtime folder: a user has one home, and
// copies in separate temporary homes (tests, tools/run) stay separate. Without a runtime folder
// (cron, a su shell), and where its path is too long to bind, the socket lies in the settings
// folder, which is the home's own; Qt's stand-in runtime folder would follow TMPDIR.
QString SingleInstance::defaultName() {
    const QString settingsSocket = settingsFolder() + QStringLiteral("/tarnix-shell.socket");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return settingsSocket;
    const QByteArray home =
        QCryptographicHash::hash(Paths::home().toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString preferred =
        QStringLiteral("%1/tarnix-shell-%2").arg(runtime, QLatin1String(home.left(12)));
    if (fits(preferred)) return preferred;
    return fits(settingsSocket) ? settingsSocket : preferred;
}

QString SingleInstance::runningCopyName() const {
    return lockHoldersName().value_or(m_name);
}

SingleInstance::Answer SingleInstance::askRunningCopy(const QString& name, Request request) const {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(answerTimeoutMs)) return Answer::nobody;
    socket.write(request == Request::openSettings ? settingsMessage : activateMessage);
    socket.waitForBytesWritten(answerTimeoutMs);
    QByteArray reply;
    while (reply.size() < acknowledgement.size() && socket.waitForReadyRead(answerTimeoutMs))
        reply += socket.readAll();
    socket.disconnectFromServer();
    return reply.startsWith(acknowledgement) ? Answer::runningCopy : Answer::stranger;
}

SingleInstance::Lock SingleInstance::takeLock() {
    QDir().mkpath(settingsFolder());
    const int fd = openLock(O_RDWR | O_CREAT);
    struct flock range = wholeFile();
    const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &range) == 0;
    const int error = errno;
    auto lock = std::make_unique<FileDescriptor>(fd);
    if (locked) {
        m_lock = std::move(lock);
        return Lock::taken;
    }
    if (fd >= 0 && (error == EAGAIN || error == EACCES)) return Lock::heldElsewhere;
    SystemLog::warning("tarnix: cannot lock %@ (%@); only the socket keeps a second copy out",
                       lockPath(), QString::fromLocal8Bit(std::strerror(error)));
    return Lock::unavailable;
}

bool SingleInstance::claim(Request request) {
    if (takeLock() == Lock::heldElsewhere) {
        const QString name = runningCopyName();
        // A copy too stuck to answer still runs this home's agent: a second one would fight it.
        if (askRunningCopy(name, request) != Answer::runningCopy)
            SystemLog::warning("tarnix: another copy holds %@ and did not answer on %@; leaving "
                               "it alone",
                               lockPath(), socketPath(name));
        return false;
    }
    switch (askRunningCopy(m_name, request)) {
    case Answer::runningCopy:
        return false;
    case Answer::stranger:
        // Not ours: start anyway rather than leave the owner with nothing, and leave the
        // listener alone.
        SystemLog::warning(
            "tarnix: %@ is held by a program that is not Tarnix; starting without it", m_name);
        return true;
    case Answer::nobody:
        break;
    }
    // Without the socket a later launch cannot reach this copy: say why, and carry on alone.
    if (!fits(m_name)) {
        SystemLog::warning("tarnix: %@ is too long for a local socket (%d bytes at most); a "
                           "later launch cannot reach this copy",
                           socketPath(m_name), static_cast<int>(maxNameBytes));
        return true;
    }
    // The settings folder may not be there yet on a first run.
    if (m_name.startsWith(settingsFolder() + u'/')) QDir().mkpath(settingsFolder());
    // Nobody answered: a socket left by a copy that crashed is stale and goes.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        SystemLog::warning("tarnix: cannot listen on %@ (%@); a later launch cannot reach this "
                           "copy",
                           socketPath(m_name), m_server->errorString());
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            // One request per connection; one this copy does not answer is closed at once, so
            // the asker is not left waiting out its deadline.
            connect(client, &QLocalSocket::readyRead, this,
                    [this, client] { takeRequest(client); });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    recordName();
    return true;
}

// Where a later launch, whatever its environment, finds this copy.
void SingleInstance::recordName() {
    if (!m_lock) return;
    const QByteArray record = QFile::encodeName(socketPath(m_name)) + '\n';
    if (::ftruncate(m_lock->get(), 0) != 0 ||
        ::pwrite(m_lock->get(), record.constData(), static_cast<size_t>(record.size()), 0) !=
            record.size())
        SystemLog::warning("tarnix: cannot write %@ (%@)", lockPath(),
                           QString::fromLocal8Bit(std::strerror(errno)));
}

void SingleInstance::takeRequest(QLocalSocket* client) {
    const QByteArray request = client->property(requestProperty).toByteArray() + client->readAll();
    const bool command = request.startsWith(commandMessage);
    if ((command || commandMessage.startsWith(request)) && request.size() <= maxCommandBytes) {
        const qsizetype end = request.indexOf('\n', commandMessage.size());
        if (command && end >= 0) {
            client->setProperty(requestProperty, QByteArray());
            startCommand(client, request.mid(commandMessage.size(), end - commandMessage.size()));
            return;
        }
        // The words are still coming.
        client->setProperty(requestProperty, request);
        return;
    }
    if (const auto reply = handle(request)) client->write(acknowledgement + *reply);
    client->disconnectFromServer();
}

void SingleInstance::startCommand(QLocalSocket* client, const QByteArray& words) {
    const QJsonDocument document = QJsonDocument::fromJson(words);
    if (!m_commandHandler || !document.isArray()) {
        client->disconnectFromServer();
        return;
    }
    // One request per connection: nothing more is read from it.
    disconnect(client, &QLocalSocket::readyRead, this, nullptr);
    QStringList list;
    for (const QJsonValue& word : document.array())
        list.append(word.toString());
    client->write(acknowledgement);
    QPointer<QLocalSocket> asker(client);
    const auto send = [asker](const QJsonObject& object) {
        if (asker && asker->state() == QLocalSocket::ConnectedState)
            asker->write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    };
    CommandReply reply;
    reply.print = [send](const QString& line) { send({{QStringLiteral("line"), line}}); };
    reply.finish = [send, asker](int exitStatus, const QString& text) {
        send({{QStringLiteral("exit"), exitStatus}, {QStringLiteral("text"), text}});
        if (!asker) return;
        // Out before anything else happens: the command may be quitting the application.
        asker->flush();
        asker->disconnectFromServer();
    };
    m_commandHandler(list, std::move(reply));
}

void SingleInstance::setCommandHandler(CommandHandler handler) {
    m_commandHandler = std::move(handler);
}

SingleInstance::CommandAnswer
SingleInstance::sendCommand(const QStringList& words,
                            const std::function<void(const QString& line)>& onLine) const {
    QLocalSocket socket;
    socket.connectToServer(runningCopyName());
    if (!socket.waitForConnected(answerTimeoutMs)) return {};
    socket.write(commandMessage +
                 QJsonDocument(QJsonArray::fromStringList(words)).toJson(QJsonDocument::Compact) +
                 '\n');
    socket.waitForBytesWritten(answerTimeoutMs);
    QByteArray received;
    // The copy takes the command at once; its outcome may take as long as the command does.
    while (received.size() < acknowledgement.size() && socket.waitForReadyRead(answerTimeoutMs))
        received += socket.readAll();
    if (!received.startsWith(acknowledgement)) return {CommandAnswer::Outcome::noAnswer, 0, {}};
    received.remove(0, acknowledgement.size());
    for (;;) {
        qsizetype end;
        while ((end = received.indexOf('\n')) >= 0) {
            const QJsonObject object = QJsonDocument::fromJson(received.left(end)).object();
            received.remove(0, end + 1);
            if (object.contains(QStringLiteral("exit")))
                return {CommandAnswer::Outcome::answered,
                        object.value(QStringLiteral("exit")).toInt(1),
                        object.value(QStringLiteral("text")).toString()};
            if (onLine) onLine(object.value(QStringLiteral("line")).toString());
        }
        if (received.size() > maxCommandBytes) break;
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) break;
        if (!socket.waitForReadyRead(-1) && socket.bytesAvailable() == 0 &&
            socket.state() != QLocalSocket::ConnectedState)
            break;
        received += socket.readAll();
    }
    return {CommandAnswer::Outcome::noAnswer, 0, {}};
}

std::optional<QByteArray> SingleInstance::handle(const QByteArray& message) {
    if (message.contains(statusMessage)) {
        if (!m_statusProvider) return std::nullopt;
        return m_statusProvider() + '\n';
    }
    if (message.contains(settingsMessage))
        emit settingsRequested();
    else if (message.contains(activateMessage))
        emit activationRequested();
    else
        return std::nullopt;
    return QByteArray();
}

void SingleInstance::setStatusProvider(std::function<QByteArray()> provider) {
    m_statusProvider = std::move(provider);
}

SingleInstance::StatusAnswer SingleInstance::queryStatus() const {
    // One deadline for the whole exchange: a listener that trickles bytes never holds a script.
    const QDeadlineTimer deadline(m_policy.statusDeadline);
    QLocalSocket socket;
    socket.connectToServer(runningCopyName());
    if (!socket.waitForConnected(std::min(answerTimeoutMs, remainingMs(deadline)))) return {};
    socket.write(statusMessage);
    socket.waitForBytesWritten(remainingMs(deadline));
    QByteArray reply;
    // The copy closes the connection once it has written the whole answer.
    while (reply.size() <= maxStatusBytes + acknowledgement.size() &&
           socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired() &&
           socket.waitForReadyRead(remainingMs(deadline)))
        reply += socket.readAll();
    reply += socket.readAll();
    if (socket.state() == QLocalSocket::ConnectedState && deadline.hasExpired() &&
        reply.size() <= maxStatusBytes + acknowledgement.size())
        return {StatusAnswer::Outcome::timedOut, {}};
    if (!reply.startsWith(acknowledgement) ||
        reply.size() > maxStatusBytes + acknowledgement.size())
        return {StatusAnswer::Outcome::noAnswer, {}};
    return {StatusAnswer::Outcome::answered, reply.mid(acknowledgement.size()).trimmed()};
}
