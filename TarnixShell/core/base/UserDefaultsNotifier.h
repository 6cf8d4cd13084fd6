#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

// The process-wide signal of a finished settings write, so that views over the same file
// learn of it at once instead of at their next poll; and of a settings file moved aside
// because it could not be read, kept until someone tells the owner.
class UserDefaultsNotifier : public QObject {
    Q_OBJECT
public:
    struct SetAside {
        QString filePath;
        QString copyPath;
        friend bool operator==(const SetAside&, const SetAside&) = default;
    };

    static UserDefaultsNotifier& instance();
    void notifyWritten(const QString& filePath);
    void notifySetAside(const QString& filePath, const QString& copyPath);
    // The files set aside since the last call, each handed out once.
    QList<SetAside> takeSetAside();

signals:
    void written(const QString& filePath);
    void setAside();

private:
    UserDefaultsNotifier() = default;

    QMutex m_mutex;
    QList<SetAside> m_setAside;
};
