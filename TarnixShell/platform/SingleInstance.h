#pragma once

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

signals:
    void activationRequested();
    void settingsRequested();

private:
    enum class Answer { nobody, runningCopy, stranger };
    Answer askRunningCopy(Request request) const;
    bool handle(const QByteArray& message);

    QString m_name;
    QLocalServer* m_server = nullptr;
};
