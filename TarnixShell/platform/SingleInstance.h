#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user. The first launch claims a local socket named after the user and
// their home folder; a later launch finds it taken, asks the running copy to come forward, and
// should exit.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

    static QString defaultName();

    // True when this process is now the one instance; false when another copy answered and
    // was asked to come forward.
    bool claim();

signals:
    void activationRequested();

private:
    bool askRunningCopy() const;

    QString m_name;
    QLocalServer* m_server = nullptr;
};
