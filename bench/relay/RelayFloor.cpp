// The floor for relaying a child's output: start the command after "--" with one stream on
// a pipe, read it in 64 KiB reads and append each read to --log (or, with --count, only
// count it), and note the wall-clock time (ns since the epoch) in --done-file once --bytes
// have arrived. Nothing else: no decoding, no logging, no event loop.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
    long long total = 100LL << 20;
    int stream = 2;
    std::string log;
    std::string doneFile;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) return 2;
        const std::string flag = argv[i];
        if (flag == "--bytes")
            total = std::atoll(argv[i + 1]);
        else if (flag == "--stream")
            stream = std::strcmp(argv[i + 1], "stdout") == 0 ? 1 : 2;
        else if (flag == "--log")
            log = argv[i + 1];
        else if (flag == "--done-file")
            doneFile = argv[i + 1];
    }
    if (i + 1 >= argc) return 2;
    char** command = argv + i + 1;

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], stream);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t child = 0;
    if (posix_spawn(&child, command[0], &actions, nullptr, command, environ) != 0) return 1;
    close(pipeFds[1]);

    const int out = log.empty() ? -1 : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<char> buffer(64 << 10);
    long long seen = 0;
    while (seen < total) {
        const ssize_t n = read(pipeFds[0], buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (out >= 0 && write(out, buffer.data(), static_cast<size_t>(n)) != n) return 1;
        seen += n;
    }
    if (!doneFile.empty()) {
        if (FILE* f = std::fopen(doneFile.c_str(), "w")) {
            std::fprintf(f, "%lld\n", nowNs());
            std::fclose(f);
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    pause();
}
