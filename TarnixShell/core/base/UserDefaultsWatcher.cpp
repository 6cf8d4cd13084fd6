#include "core/base/UserDefaultsWatcher.h"

#include "core/base/UserDefaultsNotifier.h"

#include <QTimer>

UserDefaultsWatcher::UserDefaultsWatcher(UserDefaults store, UserDefaultsWatchPolicy policy,
                                         QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_last(m_store.snapshot())
    , m_poll(new QTimer(this)) {
    // Queued: a view that writes while it renders never re-enters its own render.
    connect(
        &UserDefaultsNotifier::instance(), &UserDefaultsNotifier::written, this,
        [this](const QString& path) {
            if (path == m_store.filePath()) check();
        },
        Qt::QueuedConnection);
    m_poll->setInterval(policy.pollInterval);
    connect(m_poll, &QTimer::timeout, this, &UserDefaultsWatcher::check);
    m_poll->start();
}

void UserDefaultsWatcher::check() {
    QJsonObject now = m_store.snapshot();
    if (now == m_last) return;
    m_last = std::move(now);
    emit changed();
}
