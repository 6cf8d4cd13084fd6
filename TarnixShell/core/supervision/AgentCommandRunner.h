#pragma once

#include <functional>
#include <QCoroTask>
#include <QString>
#include <QStringList>

// Exit status and the merged standard output and error of one agent command. A missing
// agent executable gives status -1.
struct AgentCommandResult {
    int status = -1;
    QString output;
};

// Runs the agent with these arguments (without the executable).
using AgentCommandRunner = std::function<QCoro::Task<AgentCommandResult>(QStringList arguments)>;
