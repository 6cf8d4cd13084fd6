#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <utility>
#include <vector>

// The simulated console service, started for one test on a free loopback port. Tests steer
// what it answers through its control endpoints.
class SimulatorConsole {
public:
    // Extra command-line arguments go after "--port 0", for example {"--api-key", "k"}.
    explicit SimulatorConsole(const QStringList& arguments = {});
    ~SimulatorConsole();
    SimulatorConsole(const SimulatorConsole&) = delete;
    SimulatorConsole& operator=(const SimulatorConsole&) = delete;

    bool running() const { return !m_baseUrl.isEmpty(); }
    // http://127.0.0.1:PORT, without a trailing slash.
    QString baseUrl() const { return m_baseUrl; }
    static QString executable();
    // Sends SIGTERM and waits; true when the program then ended by itself with status 0.
    bool stop();

    struct Reply {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;
    // Blocking requests for test set-up, with a short deadline.
    Reply get(const QString& path, const QByteArray& bearer = {}) const;
    Reply post(const QString& path, const QJsonObject& body, const QByteArray& bearer = {}) const;
    // Any method, raw body and headers, for the cases the two above cannot express.
    Reply send(const QByteArray& method, const QString& path, const QByteArray& body = {},
               const Headers& headers = {}) const;

private:
    QProcess m_process;
    QString m_baseUrl;
};
