/*
 * Starts the console program, learns its address from its first line of output and sends it
 * blocking HTTP requests. get(), post() and send() each build a request on their own network
 * manager and hand the reply to wait(), which spins a local event loop until it finishes. Paths
 * are appended to the base URL as they are, so they begin with a slash.
 */
#include "SimulatorConsole.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

SimulatorConsole::Reply wait(QNetworkReply* reply) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context, so a reply that comes in time leaves no timer behind. After
    // ten seconds without one the loop quits anyway, and with no response headers received the
    // status is 0.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // A reply that is already finished will not emit the signal again, so entering the loop would
    // wait out the whole deadline.
    if (!reply->isFinished()) loop.exec();
    SimulatorConsole::Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentType = reply->rawHeader("Content-Type");
    // Ends a request that ran into the deadline; it has no effect on a finished one.
    reply->abort();
    reply->deleteLater();
    return result;
}

} // namespace

QString SimulatorConsole::executable() {
    return QStringLiteral(TARNIX_BUILD_DIR "/simulator/console/tarnix-console");
}

SimulatorConsole::SimulatorConsole(const QStringList& arguments) {
    m_process.setProgram(executable());
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000)) return;
    // The first line announces the address: "listening on http://127.0.0.1:PORT".
    QByteArray line;
    while (!line.contains('\n') && m_process.waitForReadyRead(5000))
        line += m_process.readAll();
    const qsizetype at = line.indexOf("http://");
    if (at >= 0) m_baseUrl = QString::fromUtf8(line.mid(at).split('\n').first().trimmed());
}

SimulatorConsole::~SimulatorConsole() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) m_process.kill();
    m_process.waitForFinished(1000);
}

bool SimulatorConsole::stop() {
    m_process.terminate();
    const bool finished = m_process.waitForFinished(10000);
    if (!finished) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    // A program that had to be killed, or that died of the signal instead of handling it, does not
    // count as a clean stop. The destructor then finds it not running and returns at once.
    return finished && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

SimulatorConsole::Reply SimulatorConsole::get(const QString& path, const QByteArray& bearer) const {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_baseUrl + path));
    if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
    return wait(manager.get(request));
}

SimulatorConsole::Reply SimulatorConsole::post(const QString& path, const QJsonObject& body,
                                               const QByteArray& bearer) const {
    Headers headers{{"Content-Type", "application/json"}};
    if (!bearer.isEmpty()) headers.emplace_back("Authorization", "Bearer " + bearer);
    return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
}

SimulatorConsole::Reply SimulatorConsole::send(const QByteArray& method, const QString& path,
                                               const QByteArray& body,
                                               const Headers& headers) const {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_baseUrl + path));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return wait(manager.sendCustomRequest(request, method, body));
}
