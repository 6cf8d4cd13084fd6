#pragma once

#include <QByteArray>

// An open file descriptor that is closed when it goes, for the units that open files with the
// flags QFile cannot pass (O_NOFOLLOW, O_NONBLOCK, openat).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // Closes and reports the close's own result: on some file systems the last error of a
    // write shows only there.
    bool close();

    // Writes as much of bytes as the file takes, across short writes and interruptions, and
    // returns how much that was; errno tells why it stopped short.
    static qint64 writeAll(int fd, const QByteArray& bytes);

private:
    int m_fd;
};
