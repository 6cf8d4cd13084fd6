/*
 * Passes settings events to listeners through one shared object, and queues files moved aside
 * until they are collected.
 */
#include "core/base/UserDefaultsNotifier.h"

#include <utility>

UserDefaultsNotifier& UserDefaultsNotifier::instance() {
    static UserDefaultsNotifier notifier;
    return notifier;
}

void UserDefaultsNotifier::notifyWritten(const QString& filePath) {
    emit written(filePath);
}

void UserDefaultsNotifier::notifySetAside(const QString& filePath, const QString& copyPath) {
    {
        // Released before the signal, because a directly connected slot may call takeSetAside,
        // which locks the same mutex.
        QMutexLocker lock(&m_mutex);
        m_setAside.append({filePath, copyPath});
    }
    emit setAside();
}

QList<UserDefaultsNotifier::SetAside> UserDefaultsNotifier::takeSetAside() {
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_setAside, {});
}
