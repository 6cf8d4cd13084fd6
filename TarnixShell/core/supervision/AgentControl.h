#pragma once

#include "core/maintenance/BugReport.h"

#include <functional>
#include <optional>
#include <QCoroTask>
#include <QString>

// What the menu needs of the agent supervisor: start, stop, the serving test, bug reports
// and the crash-loop report.
class AgentControl {
public:
    virtual ~AgentControl() = default;

    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual bool isServing() const = 0;
    // None, with why: no bundle could be built; "file://…": built but not uploaded; else the
    // ticket.
    virtual QCoro::Task<BugReport::Outcome> sendBugReport(std::optional<QString> note) = 0;
    // The count of quick exits in a row once it reaches the threshold, and 0 once the agent has
    // run healthily after that.
    virtual void setCrashLoopHandler(std::function<void(int count)> handler) = 0;
};
