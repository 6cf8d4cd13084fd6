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
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    SimulatorConsole::Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    reply->abort();
    reply->deleteLater();
    return result;
}

} // namespace

QString SimulatorConsole::executable() {
    return QStringLiteral(TARNIX_BUILD_DIR "/simulator/console/tarnix-console");
}

SimulatorConsole::SimulatorConsole() {
    m_process.setProgram(executable());
    m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000)) return;
    // The first line announces the address: "listening on http://127.0.0.1:PORT".
    QByteArray line;
    while (!line.contains('\n') && m_process.waitForReadyRead(5000)) line += m_process.readAll();
    const qsizetype at = line.indexOf("http://");
    if (at >= 0) m_baseUrl = QString::fromUtf8(line.mid(at).split('\n').first().trimmed());
}

SimulatorConsole::~SimulatorConsole() {
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) m_process.kill();
    m_process.waitForFinished(1000);
}

SimulatorConsole::Reply SimulatorConsole::get(const QString& path, const QByteArray& bearer) const {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_baseUrl + path));
    if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
    return wait(manager.get(request));
}

SimulatorConsole::Reply SimulatorConsole::post(const QString& path, const QJsonObject& body) const {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_baseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return wait(manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
}
