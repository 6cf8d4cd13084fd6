#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// What a hostile or careless neighbour leaves at a path the application writes or reads.
namespace SpecialFiles {

enum class Kind { fifo, deviceLink, endlessDeviceLink, folder };

struct Case {
    const char* name;
    Kind kind;
};

inline const Case all[] = {
    {"a FIFO", Kind::fifo},
    {"a link to a device", Kind::deviceLink},
    {"a link to an endless device", Kind::endlessDeviceLink},
    {"a folder", Kind::folder},
};

// A character device beside the path: a node of its own where the test may make one (so that
// a writer replacing it harms nothing), /dev's own otherwise.
inline QString device(const QString& beside, bool endless) {
    const QString own = beside + (endless ? QStringLiteral(".zero") : QStringLiteral(".null"));
    if (::mknod(QFile::encodeName(own).constData(), S_IFCHR | 0666, makedev(1, endless ? 5 : 3)) ==
        0)
        return own;
    return endless ? QStringLiteral("/dev/zero") : QStringLiteral("/dev/null");
}

// Puts the special file at `path` (its folder is created); false when it could not.
inline bool make(Kind kind, const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Kind::fifo:
        return ::mkfifo(native.constData(), 0600) == 0;
    case Kind::deviceLink:
    case Kind::endlessDeviceLink:
        return QFile::link(device(path, kind == Kind::endlessDeviceLink), path);
    case Kind::folder:
        return QDir().mkpath(path);
    }
    return false;
}

// The file type and link target found at the path, to show it was left as it was.
inline QString describe(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return QStringLiteral("absent");
    const QFileInfo file(path);
    struct stat target {};
    ::stat(QFile::encodeName(path).constData(), &target);
    return QStringLiteral("mode %1 -> %2 (mode %3)")
        .arg(info.st_mode, 0, 8)
        .arg(file.isSymLink() ? file.symLinkTarget() : QString())
        .arg(target.st_mode, 0, 8);
}

// Runs `body` in a child process and gives its exit code; empty when it did not end within the
// deadline (it is then killed), so a call that would block forever fails instead of hanging.
inline std::optional<int> inChild(const std::function<int()>& body,
                                  std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) ::_exit(body());
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a child: every file this process writes stops at `bytes`, as on a disk that is full, and
// a write past it fails instead of killing the process.
inline bool limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

} // namespace SpecialFiles
