#include "core/base/ProcessGroup.h"

#include <csignal>
#include <QProcess>
#include <unistd.h>

void ProcessGroup::lead(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void ProcessGroup::kill(QProcess* process) {
    // An unreaped child's id cannot belong to anyone else.
    if (!process || process->state() == QProcess::NotRunning) return;
    const auto pid = static_cast<pid_t>(process->processId());
    if (pid <= 0) return;
    // The group does not exist yet when the child has not reached setpgid.
    if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}
