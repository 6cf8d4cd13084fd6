/*
 * Closes an owned descriptor when its holder goes, and carries a write on until all bytes are out
 * or an error stops it.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FileDescriptor::close() {
    const int fd = m_fd;
    // Forgotten before closing, so the destructor can't close a reused number.
    m_fd = -1;
    return ::close(fd) == 0;
}

qint64 FileDescriptor::writeAll(int fd, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += written;
    }
    return done;
}
