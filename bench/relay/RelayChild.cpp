// Writes --bytes bytes of 128-byte text lines to standard output or standard error in
// --chunk sized writes, after noting the wall-clock start (ns since the epoch) in
// --start-file. The last line is "relay end" padded with dots, so a log that rotates (and so
// never holds all the bytes at once) shows when the last byte reached it. Then waits to be
// stopped, so no supervisor sees an exit to restart.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long long total = 100LL << 20;
    size_t chunk = 64 << 10;
    int fd = 2;
    std::string startFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--bytes")
            total = std::atoll(argv[i + 1]);
        else if (flag == "--chunk")
            chunk = std::strtoul(argv[i + 1], nullptr, 10);
        else if (flag == "--stream")
            fd = std::strcmp(argv[i + 1], "stdout") == 0 ? 1 : 2;
        else if (flag == "--start-file")
            startFile = argv[i + 1];
    }
    std::string buffer(chunk, 'x');
    for (size_t i = 127; i < chunk; i += 128)
        buffer[i] = '\n';

    if (!startFile.empty()) {
        if (FILE* f = std::fopen(startFile.c_str(), "w")) {
            std::fprintf(f, "%lld\n", nowNs());
            std::fclose(f);
        }
    }
    const size_t lineSize = 128;
    std::string lastLine = "relay end";
    lastLine.resize(lineSize - 1, '.');
    lastLine += '\n';
    total =
        total >= static_cast<long long>(lineSize) ? total - static_cast<long long>(lineSize) : 0;
    for (long long left = total; left > 0;) {
        const size_t n = left < static_cast<long long>(chunk) ? static_cast<size_t>(left) : chunk;
        if (!writeAll(fd, buffer.data(), n)) return 1;
        left -= static_cast<long long>(n);
    }
    if (!writeAll(fd, lastLine.data(), lastLine.size())) return 1;
    for (;;)
        pause();
}
