#include "core/base/UserDefaultsWatcher.h"

#include "core/base/UserDefaultsNotifier.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

UserDefaultsWatcher::UserDefaultsWatcher(UserDefaults store, UserDefaultsWatchPolicy policy,
                                         QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_last(m_store.snapshot())
    , m_files(new QFileSystemWatcher(this))
    , m_poll(new QTimer(this)) {
    // Queued: a view that writes while it renders never re-enters its own render.
    connect(
        &UserDefaultsNotifier::instance(), &UserDefaultsNotifier::written, this,
        [this](const QString& path) {
            if (path == m_store.filePath()) check();
        },
        Qt::QueuedConnection);
    // The folder reports a replaced or removed file, the file an edit in place.
    connect(m_files, &QFileSystemWatcher::directoryChanged, this, &UserDefaultsWatcher::check);
    connect(m_files, &QFileSystemWatcher::fileChanged, this, &UserDefaultsWatcher::check);
    m_poll->setInterval(policy.pollInterval);
    connect(m_poll, &QTimer::timeout, this, &UserDefaultsWatcher::check);
    watch();
}

// Watching costs nothing while nobody writes; polling is the fallback until the folder exists.
void UserDefaultsWatcher::watch() {
    const QFileInfo file(m_store.filePath());
    const QString folder = file.absolutePath();
    if (!m_files->directories().contains(folder)) m_files->addPath(folder);
    if (file.exists() && !m_files->files().contains(file.absoluteFilePath()))
        m_files->addPath(file.absoluteFilePath());
    if (m_files->directories().contains(folder))
        m_poll->stop();
    else if (!m_poll->isActive())
        m_poll->start();
}

void UserDefaultsWatcher::check() {
    watch();
    QJsonObject now = m_store.snapshot();
    if (now == m_last) return;
    m_last = std::move(now);
    emit changed();
}
