#pragma once

#include <optional>
#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// Reads small files that other programs or the owner may have replaced with anything: only a
// regular file (a link is followed) of at most `cap` bytes counts. A FIFO, a device, a folder
// or a larger file is invalid, never waited on, and logged once until the path changes.
class BoundedFile {
public:
    static std::optional<QByteArray> read(const QString& path, qint64 cap);

    // The end of a regular file, at most `cap` bytes of it, for files whose newest part is all
    // that counts; `cut` when the file held more before it.
    struct Tail {
        QByteArray bytes;
        bool cut = false;
    };
    static std::optional<Tail> readTail(const QString& path, qint64 cap);
};

// A file polled on a timer: re-read only when its identity, size or modification time changed,
// so a large or slow file costs one stat per tick.
class PolledFile {
public:
    explicit PolledFile(qint64 cap)
        : m_cap(cap) {}

    std::optional<QByteArray> read(const QString& path);

private:
    qint64 m_cap;
    QString m_path;
    struct stat m_seen {};
    bool m_valid = false;
    std::optional<QByteArray> m_content;
};
