#pragma once

#include <QtGlobal>

class QProcess;

// A child that runs other programs (an agent command, an install script) leads a process group
// of its own, so that stopping it also stops what it started instead of leaving it behind.
class ProcessGroup {
public:
    // Call before start(): the child makes its own group.
    static void lead(QProcess& process);
    // A signal to the whole group, only while the leader is still our unreaped child.
    static void signal(QProcess* process, int number);
    // SIGKILL to the whole group, likewise.
    static void kill(QProcess* process);
    // SIGKILL to what is left of the group of a leader that has just been reaped.
    static void killLeftovers(qint64 leader);
};
