#pragma once

#include <optional>
#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// Appends to files that the owner or another program may have replaced with anything. Only a
// regular file, or none yet (then created), is written: the open never waits (a FIFO without
// a reader fails at once) and whatever else it opened is closed unwritten. A write cut short
// (no space, a file-size limit) is taken back, so the file keeps exactly its old content.
class AppendFile {
public:
    struct Opened {
        int fd = -1;
        struct stat info {};
    };

    // Opened for appending, or why not.
    static std::optional<Opened> open(const QByteArray& path, QString& error);
    // All of `bytes` at the end of the file that held `size` bytes, or why not; the file is
    // then cut back to `size`.
    static std::optional<QString> appendWhole(int fd, qint64 size, const QByteArray& bytes);
    // Open, append whole and close, each step checked.
    static std::optional<QString> append(const QString& path, const QByteArray& bytes);
};
