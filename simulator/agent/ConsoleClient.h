#pragma once

#include <functional>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

// HTTP calls to the console service, with the session's API key as bearer when one is given.
// Callbacks run on the event loop; none runs after the client is gone.
class ConsoleClient : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 0;
        QByteArray body;
        QString networkError;

        bool ok() const { return networkError.isEmpty() && status >= 200 && status < 300; }
        QJsonObject json() const;
        // What to tell the user when the call failed.
        QString errorDetail() const;
    };
    using Callback = std::function<void(const Reply&)>;

    ConsoleClient(const QString& base, const QString& apiKey, QObject* parent = nullptr);
    ~ConsoleClient() override;

    // A usable base is an http or https URL with a host.
    static bool isUsableBase(const QString& base);
    QString base() const { return m_base; }

    void get(const QString& path, Callback done);
    void post(const QString& path, const QJsonObject& body, Callback done);
    Reply getAndWait(const QString& path);
    Reply postAndWait(const QString& path, const QJsonObject& body);
    bool busy() const { return !m_pending.isEmpty(); }

private:
    QNetworkRequest request(const QString& path) const;
    void track(QNetworkReply* reply, Callback done);
    Reply wait(const std::function<void(Callback)>& start);

    QString m_base;
    QByteArray m_apiKey;
    QNetworkAccessManager m_network;
    QList<QPointer<QNetworkReply>> m_pending;
};
