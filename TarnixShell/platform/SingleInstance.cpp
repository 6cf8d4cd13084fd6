#include "platform/SingleInstance.h"

#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace {
const QByteArray activateMessage("activate\n");
const QByteArray settingsMessage("settings\n");
const QByteArray statusMessage("status\n");
// The running copy confirms a request, so that any other program listening on the name is not
// taken for it.
const QByteArray acknowledgement("tarnix-shell ok\n");
constexpr int answerTimeoutMs = 1000;
} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name)) {}

// Named after the home folder, in the user's private runtime folder: a user has one home, copies
// in separate temporary homes (tests, tools/run) stay separate, and a launch with another TMPDIR
// still finds the running copy. Without a runtime folder, the name is per user under TMPDIR.
QString SingleInstance::defaultName() {
    const QByteArray home =
        QCryptographicHash::hash(Paths::home().toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QStringLiteral("%1/tarnix-shell-%2").arg(runtime, QLatin1String(home.left(12)));
    return QStringLiteral("tarnix-shell-%1-%2").arg(::getuid()).arg(QLatin1String(home.left(12)));
}

SingleInstance::Answer SingleInstance::askRunningCopy(Request request) const {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(answerTimeoutMs)) return Answer::nobody;
    socket.write(request == Request::openSettings ? settingsMessage : activateMessage);
    socket.waitForBytesWritten(answerTimeoutMs);
    QByteArray reply;
    while (reply.size() < acknowledgement.size() && socket.waitForReadyRead(answerTimeoutMs))
        reply += socket.readAll();
    socket.disconnectFromServer();
    return reply.startsWith(acknowledgement) ? Answer::runningCopy : Answer::stranger;
}

bool SingleInstance::claim(Request request) {
    switch (askRunningCopy(request)) {
    case Answer::runningCopy:
        return false;
    case Answer::stranger:
        // Not ours, or a copy too stuck to answer: start anyway rather than leave the owner
        // with nothing, and leave the listener alone.
        SystemLog::warning(
            "tarnix: %@ is held by a program that is not Tarnix; starting without it", m_name);
        return true;
    case Answer::nobody:
        break;
    }
    // Nobody answered: a socket left by a copy that crashed is stale and goes.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) return true;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                const auto reply = handle(client->readAll());
                if (!reply) return;
                client->write(acknowledgement + *reply);
                client->disconnectFromServer();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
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
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(answerTimeoutMs)) return {};
    socket.write(statusMessage);
    socket.waitForBytesWritten(answerTimeoutMs);
    QByteArray reply;
    // The copy closes the connection once it has written the whole answer.
    while (reply.size() <= maxStatusBytes + acknowledgement.size() &&
           socket.state() == QLocalSocket::ConnectedState &&
           socket.waitForReadyRead(answerTimeoutMs))
        reply += socket.readAll();
    reply += socket.readAll();
    if (!reply.startsWith(acknowledgement) ||
        reply.size() > maxStatusBytes + acknowledgement.size())
        return {StatusAnswer::Outcome::noAnswer, {}};
    return {StatusAnswer::Outcome::answered, reply.mid(acknowledgement.size()).trimmed()};
}
