#pragma once

#include <functional>
#include <map>
#include <QObject>
#include <QPointer>
#include <QString>

class AgentSupervisor;

// Shares the supervisor's one output hook among overlapping load watches, also those of
// different model managers. While any watch listens, the hook feeds the hook that was in place
// before the first watch and then every listener; when the last listener leaves, that earlier
// hook is put back. Lives as a child of its supervisor.
class LoadWatchHub : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const QString& chunk)>;

    static LoadWatchHub* of(AgentSupervisor* supervisor);

    int add(Listener listener);
    // Safe from inside a listener; the earlier hook returns on the next event-loop turn, so the
    // supervisor's hook is never replaced while it runs.
    void remove(int id);

private:
    explicit LoadWatchHub(AgentSupervisor* supervisor);
    void dispatch(const QString& chunk);
    void restoreIfIdle();

    QPointer<AgentSupervisor> m_supervisor;
    bool m_installed = false;
    std::function<void(const QString&)> m_previous;
    std::map<int, Listener> m_listeners;
    int m_nextId = 0;
};
