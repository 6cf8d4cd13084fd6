/*
 * Owns one pidfd from construction to destruction and sends signals and checks for exit through
 * it, not through the process id. A descriptor of -1 marks a handle that holds nothing, either
 * because opening failed or because it was moved from.
 */
#include "platform/ProcessHandle.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

// Through syscall(): glibc 2.36's <sys/pidfd.h> declares the wrappers without C linkage.
namespace {

int pidfdOpen(qint32 pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfdSendSignal(int fd, int number) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, number, nullptr, 0));
}

} // namespace

ProcessHandle::ProcessHandle(qint32 pid)
    : m_pid(pid)
    , m_fd(pid > 0 ? pidfdOpen(pid) : -1) {}

ProcessHandle::~ProcessHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : m_pid(other.m_pid)
    , m_fd(std::exchange(other.m_fd, -1)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    // Without this test a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_pid = other.m_pid;
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool ProcessHandle::signal(int number) const {
    return m_fd >= 0 && pidfdSendSignal(m_fd, number) == 0;
}

bool ProcessHandle::exited() const {
    if (m_fd < 0) return true;
    pollfd watch{m_fd, POLLIN, 0};
    // A pidfd becomes readable when its process ends; the zero timeout makes this a check that
    // never waits.
    return ::poll(&watch, 1, 0) != 0;
}
