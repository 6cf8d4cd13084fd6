#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;

struct SingleInstancePolicy {
    // A status request in all: connecting, asking and reading the whole answer. Well under
    // what a script waits, and far more than a copy needs between two turns of its loop.
    std::chrono::milliseconds statusDeadline{5000};
};

// One running copy per user. The first launch claims a local socket named after the user and
// their home folder; a later launch finds it taken, asks the running copy to come forward (or to
// open its settings), and should exit.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = defaultName(), SingleInstancePolicy policy = {},
                            QObject* parent = nullptr);

    // What a later launch asks of the running copy.
    enum class Request { activate, openSettings };

    static QString defaultName();
    // The longest socket path the system binds (sun_path, as QLocalServer takes it), in bytes.
    static constexpr qsizetype maxNameBytes = 106;

    // True when this process is now the one instance; false when another copy answered and
    // was passed the request.
    bool claim(Request request = Request::activate);

    // The running copy answers a status request with what this returns (one JSON document);
    // without a provider it does not answer one.
    void setStatusProvider(std::function<QByteArray()> provider);

    struct StatusAnswer {
        enum class Outcome { nobody, answered, noAnswer, timedOut };
        Outcome outcome = Outcome::nobody;
        QByteArray document;
    };
    // Asks the running copy for its status without claiming anything: nobody when no copy
    // listens, noAnswer when the listener did not answer as a running copy does, timedOut when
    // the whole answer had not come by the policy's deadline.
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
    SingleInstancePolicy m_policy;
    QLocalServer* m_server = nullptr;
    std::function<QByteArray()> m_statusProvider;
};
