#pragma once

#include <QCoroTask>
#include <QObject>

// Owns the provider agent. This is the interface the rest of the application uses; the
// child-mode and service-mode behaviour fill it in.
class AgentSupervisor : public QObject {
    Q_OBJECT
public:
    explicit AgentSupervisor(QObject* parent = nullptr);

    QCoro::Task<> start();
    QCoro::Task<> stop();
    void stopSynchronously();
    bool isServing() const;
};
