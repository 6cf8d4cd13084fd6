#include "core/base/ProcessGroup.h"

#include <csignal>
#include <QProcess>
#include <unistd.h>

void ProcessGroup::lead(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void ProcessGroup::signal(QProcess* process, int number) {
    // An unreaped child's id cannot belong to anyone else.
    if (!process || process->state() == QProcess::NotRunning) return;
    const auto pid = static_cast<pid_t>(process->processId());
    if (pid <= 0) return;
    // The group does not exist yet when the child has not reached setpgid.
    if (::kill(-pid, number) != 0) ::kill(pid, number);
}

void ProcessGroup::kill(QProcess* process) {
    signal(process, SIGKILL);
}

// The kernel hands out no id that a live group still carries, so while members are left the
// id is theirs; with none left the call finds nothing, unless the whole id space wrapped
// around in the moment since the reaping.
void ProcessGroup::killLeftovers(qint64 leader) {
    if (leader > 0) ::kill(-static_cast<pid_t>(leader), SIGKILL);
}
