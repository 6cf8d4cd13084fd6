#pragma once

#include "core/base/UserDefaults.h"

#include <chrono>
#include <QJsonObject>
#include <QObject>

class QTimer;

struct UserDefaultsWatchPolicy {
    // Another process's write or a hand edit shows within this; a poll costs one stat.
    std::chrono::milliseconds pollInterval{1000};
};

// Tells when the settings document's content changes, whoever changed it: a write through any
// UserDefaults of this process is seen on the next event-loop turn, another writer's at the
// next poll. A write that leaves the content as it was is no change.
class UserDefaultsWatcher : public QObject {
    Q_OBJECT
public:
    explicit UserDefaultsWatcher(UserDefaults store = UserDefaults(),
                                 UserDefaultsWatchPolicy policy = {}, QObject* parent = nullptr);

signals:
    void changed();

private:
    void check();

    UserDefaults m_store;
    QJsonObject m_last;
    QTimer* m_poll;
};
