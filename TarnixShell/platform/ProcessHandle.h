#pragma once

#include <QtGlobal>

// A process held by a pidfd: signals reach the process that was opened, never a later one
// that happens to get its id.
class ProcessHandle {
public:
    // Invalid when the process is gone or pidfds are not available.
    explicit ProcessHandle(qint32 pid);
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool valid() const { return m_fd >= 0; }
    qint32 pid() const { return m_pid; }
    bool signal(int number) const;
    // The process has ended (a zombie counts as ended).
    bool exited() const;

private:
    qint32 m_pid = 0;
    int m_fd = -1;
};
