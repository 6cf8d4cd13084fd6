#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

// The helper executable that holds the TPM conversation, so that the TPM libraries' environment
// and their writes to standard error stay out of the caller's process. It gets the caller's
// environment (plus TSS2_LOG=all+none unless the caller set TSS2_LOG), /dev/null for its standard
// streams, none of the caller's other descriptors, and a socket to this object. It exits when
// the socket closes; this object then reaps it, by its pid alone. A copy of this object in a
// forked child is inherited: the socket is shared with the parent, so the child must not use it.
class HelperProcess {
public:
    // lib/tarnix/tarnix-enclave-helper beside the library this code is linked into.
    static std::string installedProgram();
    // Empty when the program cannot be started.
    static std::unique_ptr<HelperProcess> start(const std::string& program);

    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // One request and its reply; empty when the helper has gone.
    std::optional<std::vector<uint8_t>> exchange(std::span<const uint8_t> request);

    // True in a process forked after the helper started: there, the helper belongs to the parent.
    bool inherited() const;

private:
    HelperProcess(int socket, pid_t pid, pid_t owner)
        : m_socket(socket)
        , m_pid(pid)
        , m_owner(owner) {}

    int m_socket;
    pid_t m_pid;
    pid_t m_owner;
};
