#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class FileDescriptor;
class QLocalServer;
class QLocalSocket;

struct SingleInstancePolicy {
    // A status request in all: connecting, asking and reading the whole answer. Well under
    // what a script waits, and far more than a copy needs between two turns of its loop.
    std::chrono::milliseconds statusDeadline{5000};
};

// One running copy per home. The first launch takes a lock file in the settings folder, whatever
// TMPDIR or XDG_RUNTIME_DIR each launch has, writes into it the local socket it listens on, and
// listens; a later launch finds the lock taken, asks the copy at the socket the lock names to
// come forward (or to open its settings), and should exit.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = defaultName(), SingleInstancePolicy policy = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // What a later launch asks of the running copy.
    enum class Request { activate, openSettings };

    static QString defaultName();
    // The longest socket path the system binds (sun_path, as QLocalServer takes it), in bytes.
    static constexpr qsizetype maxNameBytes = 106;

    // True when this process is now the one instance; false when another copy holds the lock
    // (it was passed the request when it answered) or answered at the socket.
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

    // A command another process passed on (its words, such as {"models", "add", ID}): `print`
    // sends the asker a line to show at once, `finish` the outcome's text and exit status and
    // ends the exchange. Both do nothing once the asker has gone.
    struct CommandReply {
        std::function<void(const QString& line)> print;
        std::function<void(int exitStatus, const QString& text)> finish;
    };
    using CommandHandler = std::function<void(const QStringList& words, CommandReply reply)>;
    // Without a handler the running copy does not take commands.
    void setCommandHandler(CommandHandler handler);

    struct CommandAnswer {
        enum class Outcome { nobody, answered, noAnswer };
        Outcome outcome = Outcome::nobody;
        int exitStatus = 0;
        QString text;
    };
    // Passes a command to the running copy and waits for its outcome, with no deadline once
    // the copy has taken it (a sign-in waits for the owner's approval); lines it prints meanwhile
    // go to `onLine`. nobody when no copy listens, noAnswer when the listener did not take the
    // command or went before its outcome.
    CommandAnswer sendCommand(const QStringList& words,
                              const std::function<void(const QString& line)>& onLine) const;
    static constexpr qint64 maxCommandBytes = 64 * 1024;

signals:
    void activationRequested();
    void settingsRequested();

private:
    enum class Answer { nobody, runningCopy, stranger };
    Answer askRunningCopy(const QString& name, Request request) const;
    // Where a running copy listens: the socket its lock names, else this one's name.
    QString runningCopyName() const;
    enum class Lock { taken, heldElsewhere, unavailable };
    Lock takeLock();
    void recordName();
    std::optional<QByteArray> handle(const QByteArray& message);
    // Gathers a request as it arrives and answers it once whole.
    void takeRequest(QLocalSocket* client);
    void startCommand(QLocalSocket* client, const QByteArray& words);

    QString m_name;
    SingleInstancePolicy m_policy;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<FileDescriptor> m_lock;
    std::function<QByteArray()> m_statusProvider;
    CommandHandler m_commandHandler;
};
