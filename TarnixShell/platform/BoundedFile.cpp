/*
 * Reads files under a size cap and remembers, per path, the last reason logged. Both BoundedFile
 * readers open through openRegular() and collect bytes through readInto(); PolledFile puts a cache
 * keyed on stat data in front of BoundedFile::read(). The table of reasons is shared by the whole
 * process and guarded by a mutex.
 */
#include "platform/BoundedFile.h"

#include "platform/FileDescriptor.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <unistd.h>

namespace {

QMutex reportedMutex;
QHash<QString, QString> reported;

// One line per path and reason, not one per tick.
void reportInvalid(const QString& path, const QString& reason) {
    {
        QMutexLocker lock(&reportedMutex);
        // A different reason for the same path is logged again and replaces the old one.
        if (reported.value(path) == reason) return;
        reported.insert(path, reason);
    }
    SystemLog::warning("tarnix: ignoring %@: %@", path, reason);
}

// Forgets the reason after a good read, so the same fault is logged anew if it returns.
void reportValid(const QString& path) {
    QMutexLocker lock(&reportedMutex);
    reported.remove(path);
}

// The change time is compared too: it also moves when a program rewrites a file and then sets its
// modification time back.
bool sameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Non-blocking, so that opening a FIFO nobody writes to returns at once.
int openRegular(const QString& path, struct stat& info) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A file that can't be opened is not logged, and a reason remembered for its path stays.
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return -1;
    }
    // The type is taken from the open descriptor, so a file swapped in at the path afterwards
    // doesn't matter.
    if (!S_ISREG(info.st_mode)) {
        reportInvalid(path, QStringLiteral("not a regular file"));
        ::close(fd);
        return -1;
    }
    return fd;
}

// Up to `bytes.size()` bytes from the descriptor's position; how many, or -1.
qint64 readInto(int fd, QByteArray& bytes) {
    qint64 total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        // End of file: a total below the buffer size is a normal result.
        if (got == 0) break;
        total += got;
    }
    return total;
}

} // namespace

std::optional<QByteArray> BoundedFile::read(const QString& path, qint64 cap) {
    struct stat info {};
    const FileDescriptor fd(openRegular(path, info));
    if (fd.get() < 0) return std::nullopt;
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(cap);
    // Refuses by the reported size first, before a buffer is allocated.
    if (info.st_size > cap) {
        reportInvalid(path, tooLarge);
        return std::nullopt;
    }
    // The size may grow while reading: never take more than the cap.
    QByteArray bytes(cap + 1, Qt::Uninitialized);
    const qint64 total = readInto(fd.get(), bytes);
    if (total < 0) return std::nullopt;
    // The buffer holds one byte more than the cap to tell full from too large: with a cap of 1000,
    // a total of 1000 is accepted and 1001 means the file grew past it.
    if (total > cap) {
        reportInvalid(path, tooLarge);
        return std::nullopt;
    }
    bytes.truncate(total);
    reportValid(path);
    return bytes;
}

std::optional<BoundedFile::Tail> BoundedFile::readTail(const QString& path, qint64 cap) {
    struct stat info {};
    const FileDescriptor fd(openRegular(path, info));
    if (fd.get() < 0) return std::nullopt;
    Tail tail;
    tail.cut = info.st_size > cap;
    // A file of 5000 bytes with a cap of 1000 is read from offset 4000, so the tail may begin in
    // the middle of a line.
    if (tail.cut && ::lseek(fd.get(), info.st_size - cap, SEEK_SET) < 0) return std::nullopt;
    // What grows meanwhile is left for the next read.
    tail.bytes = QByteArray(cap, Qt::Uninitialized);
    const qint64 total = readInto(fd.get(), tail.bytes);
    if (total < 0) return std::nullopt;
    tail.bytes.truncate(total);
    reportValid(path);
    return tail;
}

std::optional<QByteArray> PolledFile::read(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Drops the cache, so a file that comes back is read again even if its stat data match.
        m_valid = false;
        return std::nullopt;
    }
    // The cached result may be empty: an invalid file is not opened again until it changes.
    if (m_valid && path == m_path && sameVersion(info, m_seen)) return m_content;
    m_content = BoundedFile::read(path, m_cap);
    m_path = path;
    // This stat was taken before the read, so a change made during the read differs from it at the
    // next poll and causes another read.
    m_seen = info;
    m_valid = true;
    return m_content;
}
