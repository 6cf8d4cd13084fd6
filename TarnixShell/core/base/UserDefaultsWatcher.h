#pragma once

#include "core/base/UserDefaults.h"

#include <chrono>
#include <QJsonObject>
#include <QObject>

class QFileSystemWatcher;
class QTimer;

struct UserDefaultsWatchPolicy {
    // While the file's folder cannot be watched (not made yet, no inotify), another process's
    // write or a hand edit shows within this; a poll costs one stat.
    std::chrono::milliseconds pollInterval{1000};
};

// Tells when the settings document's content changes, whoever changed it: a write through any
// UserDefaults of this process is seen on the next event-loop turn, another writer's as soon
// as the kernel reports it (or at the next poll while the folder cannot be watched). A write
// that leaves the content as it was is no change.
class UserDefaultsWatcher : public QObject {
    Q_OBJECT
public:
    explicit UserDefaultsWatcher(UserDefaults store = UserDefaults(),
                                 UserDefaultsWatchPolicy policy = {}, QObject* parent = nullptr);

signals:
    void changed();

private:
    void check();
    void watch();

    UserDefaults m_store;
    QJsonObject m_last;
    QFileSystemWatcher* m_files;
    QTimer* m_poll;
};
