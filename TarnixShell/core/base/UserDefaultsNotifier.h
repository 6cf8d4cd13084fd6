#pragma once

#include <QObject>
#include <QString>

// The process-wide signal of a finished settings write, so that views over the same file
// learn of it at once instead of at their next poll.
class UserDefaultsNotifier : public QObject {
    Q_OBJECT
public:
    static UserDefaultsNotifier& instance();
    void notifyWritten(const QString& filePath);

signals:
    void written(const QString& filePath);

private:
    UserDefaultsNotifier() = default;
};
