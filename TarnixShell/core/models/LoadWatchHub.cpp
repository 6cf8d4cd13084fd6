/*
 * Spreads the supervisor's single output hook over numbered listeners. The first add installs the
 * hook, dispatch passes each chunk on, and the remove that empties the list queues restoreIfIdle
 * to put the earlier hook back.
 */
#include "core/models/LoadWatchHub.h"

#include "core/supervision/AgentSupervisor.h"

#include <QList>

LoadWatchHub::LoadWatchHub(AgentSupervisor* supervisor)
    : QObject(supervisor)
    , m_supervisor(supervisor) {}

LoadWatchHub* LoadWatchHub::of(AgentSupervisor* supervisor) {
    // The hub is found again as a direct child, so callers with the same supervisor share one.
    if (auto* hub = supervisor->findChild<LoadWatchHub*>(QString(), Qt::FindDirectChildrenOnly))
        return hub;
    return new LoadWatchHub(supervisor);
}

int LoadWatchHub::add(Listener listener) {
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    if (!m_installed && m_supervisor) {
        m_installed = true;
        m_previous = m_supervisor->onLine;
        m_supervisor->onLine = [hub = QPointer(this)](const QString& chunk) {
            if (hub) hub->dispatch(chunk);
        };
    }
    return id;
}

void LoadWatchHub::remove(int id) {
    m_listeners.erase(id);
    if (m_listeners.empty())
        QMetaObject::invokeMethod(this, &LoadWatchHub::restoreIfIdle, Qt::QueuedConnection);
}

void LoadWatchHub::dispatch(const QString& chunk) {
    if (m_previous) m_previous(chunk);
    // A listener may leave while the chunk goes round; later ones that left are skipped.
    QList<int> ids;
    for (const auto& [id, listener] : m_listeners)
        ids.append(id);
    for (int id : ids) {
        const auto it = m_listeners.find(id);
        if (it == m_listeners.end()) continue;
        // Copied, because a listener that removes itself would otherwise be destroyed while it
        // runs.
        const Listener listener = it->second;
        listener(chunk);
    }
}

void LoadWatchHub::restoreIfIdle() {
    // A listener added after the queued call was posted keeps the hook in place.
    if (!m_listeners.empty() || !m_installed) return;
    m_installed = false;
    if (m_supervisor) m_supervisor->onLine = std::move(m_previous);
    m_previous = nullptr;
}
