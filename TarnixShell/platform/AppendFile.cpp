/*
 * Appends bytes to a regular file in three steps: open and check, write whole or take back, close.
 * append() runs them in order and carries the size seen at the open into the write, where it
 * serves as the point to cut back to.
 */
#include "platform/AppendFile.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

namespace {

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reaches the owner's alerts.
QString notRegular() {
    return QCoreApplication::translate("AppendFile", "not a regular file");
}

} // namespace

std::optional<AppendFile::Opened> AppendFile::open(const QByteArray& path, QString& error) {
    const int fd = ::open(path.constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // For a write-only, non-blocking open, ENXIO is what a FIFO without a reader gives, so it
        // gets the clearer reason.
        error = errno == ENXIO ? notRegular() : lastError();
        return std::nullopt;
    }
    Opened opened{fd, {}};
    if (::fstat(fd, &opened.info) != 0 || !S_ISREG(opened.info.st_mode)) {
        error = notRegular();
        ::close(fd);
        return std::nullopt;
    }
    // The descriptor passes to the caller, who must close it; Opened does not do so itself.
    return opened;
}

std::optional<QString> AppendFile::appendWhole(int fd, qint64 size, const QByteArray& bytes) {
    // Cleared so that a leftover error from an earlier call isn't taken for the reason of a short
    // write.
    errno = 0;
    const qint64 done = FileDescriptor::writeAll(fd, bytes);
    if (done == bytes.size()) return std::nullopt;
    // A write of none at all sets no error.
    const QString why = errno != 0 ? lastError() : QString::fromLocal8Bit(std::strerror(ENOSPC));
    // With 100 bytes before and 30 of 50 written, the file is cut back to 100. The reason was
    // saved above because a failing ftruncate overwrites errno.
    if (done > 0 && ::ftruncate(fd, size) != 0) {
        const QString truncateError = lastError();
        return QCoreApplication::translate("AppendFile", "%1, and the part written stays: %2")
            .arg(why, truncateError);
    }
    return why;
}

std::optional<QString> AppendFile::append(const QString& path, const QByteArray& bytes) {
    QString error;
    const auto opened = open(QFile::encodeName(path), error);
    if (!opened) return error;
    auto failure = appendWhole(opened->fd, opened->info.st_size, bytes);
    // The close runs whatever happened before, but its error is reported only when the write
    // succeeded, so the first failure is the one told.
    if (::close(opened->fd) != 0 && !failure) failure = lastError();
    return failure;
}
