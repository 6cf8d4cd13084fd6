#pragma once

#include <functional>
#include <optional>
#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user. The first launch claims a local socket named after the user and
// their home folder; a later launch finds it taken, asks the running copy to come forward (or to
// open its settings), and should exit.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

    // What a later launch asks of the running copy.
    enum class Request { activate, openSettings };

    static QString defaultName();

    // True when this process is now the one instance; false when another copy answered and
    // was passed the request.
    bool claim(Request request = Request::activate);

    // The running copy answers a status request with what this returns (one JSON document);
    // without a provider it does not answer one.
    void setStatusProvider(std::function<QByteArray()> provider);

    struct StatusAnswer {
        enum class Outcome { nobody, answered, noAnswer };
        Outcome outcome = Outcome::nobody;
        QByteArray document;
    };
    // Asks the running copy for its status without claiming anything: nobody when no copy
    // listens, noAnswer when the listener did not answer as a running copy does.
    StatusAnswer queryStatus() const;
    static constexpr qint64 maxStatusBytes = 64 * 1024;

signals:
    void activationRequested();
    void settingsRequested();

private:
    enum class Answer { nobody, runningCopy, stranger };
    Answer askRunningCopy(Request request) const;
    std::optional<QByteArray> handle(const QByteArray& message);

    QString m_name;
    QLocalServer* m_server = nullptr;
    std::function<QByteArray()> m_statusProvider;
};
