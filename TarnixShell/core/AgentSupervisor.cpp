/*
 * Both tasks complete at once without suspending, so awaiting either returns immediately, and
 * serving reads as false.
 */
#include "core/AgentSupervisor.h"

AgentSupervisor::AgentSupervisor(QObject* parent) : QObject(parent) {}

QCoro::Task<> AgentSupervisor::start() { co_return; }

QCoro::Task<> AgentSupervisor::stop() { co_return; }

void AgentSupervisor::stopSynchronously() {}

bool AgentSupervisor::isServing() const { return false; }
