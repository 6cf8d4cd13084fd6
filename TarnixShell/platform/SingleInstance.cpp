#include "platform/SingleInstance.h"

#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {
const QByteArray activateMessage("activate\n");
const QByteArray settingsMessage("settings\n");
constexpr int answerTimeoutMs = 1000;
} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name)) {}

// Named after the user and the home folder: a user has one home, and copies run in separate
// temporary homes (tests, tools/run) stay separate.
QString SingleInstance::defaultName() {
    const QByteArray home =
        QCryptographicHash::hash(Paths::home().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("tarnix-shell-%1-%2").arg(::getuid()).arg(QLatin1String(home.left(12)));
}

bool SingleInstance::askRunningCopy(Request request) const {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(answerTimeoutMs)) return false;
    socket.write(request == Request::openSettings ? settingsMessage : activateMessage);
    socket.waitForBytesWritten(answerTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim(Request request) {
    if (askRunningCopy(request)) return false;
    // Nobody answered: a socket left by a copy that crashed is stale and goes.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) return true;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                handle(client->readAll());
                client->disconnectFromServer();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
}

void SingleInstance::handle(const QByteArray& message) {
    if (message.contains(settingsMessage))
        emit settingsRequested();
    else if (message.contains(activateMessage))
        emit activationRequested();
}
