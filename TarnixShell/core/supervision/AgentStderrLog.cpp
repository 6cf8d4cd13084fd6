#include "core/supervision/AgentStderrLog.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString relativePath = QStringLiteral("/logs/agent-stderr.log");
const QByteArray previousSuffix = QByteArrayLiteral(".1");

void writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += written;
    }
}

} // namespace

AgentStderrLog::AgentStderrLog(qint64 cap)
    : m_cap(cap) {}

AgentStderrLog::~AgentStderrLog() {
    close();
}

QString AgentStderrLog::path() {
    return Paths::stateDir() + relativePath;
}

// One stat per chunk tells both whether the path still names the file held open and how
// large it is, also after the owner truncated it.
qint64 AgentStderrLog::heldSize(const QByteArray& path) const {
    if (m_fd < 0 || path != m_path) return -1;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return -1;
    if (info.st_dev != m_device || info.st_ino != m_inode) return -1;
    return info.st_size;
}

bool AgentStderrLog::open(const QByteArray& path) {
    close();
    const auto create = [&] {
        return ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    };
    int fd = create();
    if (fd < 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(QFile::decodeName(path)).path());
        fd = create();
    }
    struct stat info {};
    if (fd < 0) return false;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    return true;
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
    qint64 size = heldSize(path);
    if (size < 0) {
        if (!open(path)) return;
        size = heldSize(path);
    }
    // When the file cannot be moved aside the chunk still goes into it.
    if (size > 0 && size + bytes.size() > m_cap && moveAside(path) && !open(path)) return;
    writeAll(m_fd, bytes);
}
