#include "core/supervision/AgentStderrLog.h"

#include "platform/AppendFile.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString relativePath = QStringLiteral("/logs/agent-stderr.log");
const QByteArray previousSuffix = QByteArrayLiteral(".1");

} // namespace

AgentStderrLog::AgentStderrLog(qint64 cap)
    : m_cap(cap) {}

AgentStderrLog::~AgentStderrLog() {
    close();
    if (m_inotify >= 0) ::close(m_inotify);
}

QString AgentStderrLog::path() {
    return Paths::stateDir() + relativePath;
}

bool AgentStderrLog::pathNamesHeldFile(const QByteArray& path) const {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && info.st_dev == m_device &&
           info.st_ino == m_inode;
}

bool AgentStderrLog::watchSawChange() {
    if (m_watch < 0) return true;
    alignas(inotify_event) char events[4096];
    bool changed = false;
    while (::read(m_inotify, events, sizeof events) > 0)
        changed = true;
    return changed;
}

bool AgentStderrLog::stillHeld(const QByteArray& path) {
    if (m_fd < 0 || path != m_path) return false;
    return !watchSawChange() || pathNamesHeldFile(path);
}

void AgentStderrLog::watch(const QByteArray& path) {
    if (m_inotify < 0) m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) return;
    if (m_watch >= 0) ::inotify_rm_watch(m_inotify, m_watch);
    m_watch =
        ::inotify_add_watch(m_inotify, path.constData(), IN_MOVE_SELF | IN_ATTRIB | IN_DELETE_SELF);
    watchSawChange();
    // Renamed between the open and the watch: the watch is on another file, so the path is
    // asked each time, and the next chunk opens afresh.
    if (m_watch >= 0 && !pathNamesHeldFile(path)) {
        ::inotify_rm_watch(m_inotify, m_watch);
        m_watch = -1;
    }
}

bool AgentStderrLog::open(const QByteArray& path) {
    close();
    QString error;
    auto opened = AppendFile::open(path, error);
    if (!opened && !QFileInfo::exists(QFile::decodeName(path))) {
        QDir().mkpath(QFileInfo(QFile::decodeName(path)).path());
        opened = AppendFile::open(path, error);
    }
    if (!opened) {
        report(path, error);
        return false;
    }
    m_fd = opened->fd;
    m_path = path;
    m_device = opened->info.st_dev;
    m_inode = opened->info.st_ino;
    m_size = opened->info.st_size;
    watch(path);
    return true;
}

void AgentStderrLog::report(const QByteArray& path, const QString& failure) {
    if (failure == m_lastFailure) return;
    m_lastFailure = failure;
    if (!failure.isEmpty())
        SystemLog::warning("tarnix: the agent's stderr log %@ is not written: %@",
                           QFile::decodeName(path), failure);
}

bool AgentStderrLog::wouldPassCap(qint64 incoming) {
    if (m_size + incoming <= m_cap) return false;
    struct stat info {};
    if (::fstat(m_fd, &info) == 0) m_size = info.st_size;
    return m_size > 0 && m_size + incoming > m_cap;
}

void AgentStderrLog::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// The previous generation is removed before the rename: ext4 writes a file renamed over an
// existing one to disk at once (so a replaced file survives a crash), which made every
// rotation flush 10 MiB from the relaying thread.
bool AgentStderrLog::moveAside(const QByteArray& path) {
    const QByteArray previous = path + previousSuffix;
    if (::unlink(previous.constData()) != 0 && errno != ENOENT) return false;
    return std::rename(path.constData(), previous.constData()) == 0;
}

void AgentStderrLog::append(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    const QByteArray path = QFile::encodeName(AgentStderrLog::path());
    if (!stillHeld(path) && !open(path)) return;
    // When the file cannot be moved aside the chunk still goes into it.
    if (wouldPassCap(bytes.size()) && moveAside(path) && !open(path)) return;
    if (const auto failure = AppendFile::appendWhole(m_fd, m_size, bytes)) {
        report(path, *failure);
        return;
    }
    m_size += bytes.size();
    report(path, {});
}
