#include "HelperProcess.h"

#include "HelperChannel.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* helperRelativePath = "tarnix/tarnix-enclave-helper";
constexpr const char* logVariable = "TSS2_LOG=";
constexpr const char* quietLog = "TSS2_LOG=all+none";
constexpr const char* nullDevice = "/dev/null";

// Does nothing: its address lies inside this library, which lets dladdr() name the file the
// library was loaded from.
void locator() {}

// A copy: the caller's environment is only read.
std::vector<std::string> helperEnvironment() {
    std::vector<std::string> entries;
    bool logConfigured = false;
    for (char** entry = environ; entry && *entry; ++entry) {
        entries.emplace_back(*entry);
        logConfigured |= entries.back().starts_with(logVariable);
    }
    // A setting of the caller's own wins over the quiet default.
    if (!logConfigured) entries.emplace_back(quietLog);
    return entries;
}

class SpawnSetup {
public:
    explicit SpawnSetup(int channel) {
        posix_spawn_file_actions_init(&actions);
        // Comes before the null device takes 0 to 2: if the caller had closed those, the channel
        // itself may hold one of the numbers and would be overwritten.
        posix_spawn_file_actions_adddup2(&actions, channel, HelperChannel::helperFd);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, nullDevice, O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, nullDevice, O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, nullDevice, O_WRONLY, 0);
        // Closes 4 and above, so none of the caller's other descriptors reach the helper.
        posix_spawn_file_actions_addclosefrom_np(&actions, HelperChannel::helperFd + 1);
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        // Blocked and ignored signals would otherwise be inherited from the caller; both sets take
        // effect only through the flags below.
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

std::string HelperProcess::installedProgram() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&locator), &info) || !info.dli_fname) return {};
    std::error_code error;
    const auto library = std::filesystem::absolute(info.dli_fname, error);
    if (error) return {};
    // A library in /usr/lib gives /usr/lib/tarnix/tarnix-enclave-helper.
    return (library.parent_path() / helperRelativePath).string();
}

std::unique_ptr<HelperProcess> HelperProcess::start(const std::string& program) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
    const std::vector<std::string> environment = helperEnvironment();
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    int status = 0;
    {
        SpawnSetup setup(sockets[1]);
        status = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv,
                             envp.data());
    }
    close(sockets[1]);
    if (status != 0) {
        close(sockets[0]);
        return nullptr;
    }
    return std::unique_ptr<HelperProcess>(new HelperProcess(sockets[0], pid, getpid()));
}

bool HelperProcess::inherited() const {
    return getpid() != m_owner;
}

HelperProcess::~HelperProcess() {
    // Closing the child's copy leaves the parent's conversation alone; the helper is not the
    // child's to reap.
    close(m_socket);
    if (inherited()) return;
    // ECHILD (the caller reaps all children, or ignores SIGCHLD) also means it is gone.
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::optional<std::vector<uint8_t>> HelperProcess::exchange(std::span<const uint8_t> request) {
    // Two processes on one socket would read each other's replies.
    if (inherited()) return std::nullopt;
    if (!HelperChannel::send(m_socket, request)) return std::nullopt;
    return HelperChannel::receive(m_socket);
}
