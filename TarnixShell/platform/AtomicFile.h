#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// Replaces a file's content as a whole: the bytes go to a new file created beside it (never
// through a link, never over an existing one), reach the disk, and only then take the name. A
// reader sees the old or the new content, never a part; a writer that dies or runs out of
// space leaves the old one. Only a regular file, or no file yet, is replaced: a FIFO, a device
// or a folder at the name is refused without being opened, so nothing waits on it.
class AtomicFile {
public:
    struct Options {
        // Whether a link at the name is followed to the file it names (the owner's own
        // folders: a dotfile manager's link stays a link), or refused.
        bool followLinks = true;
        // For folders others may write to, as systemd-tmpfiles and logrotate judge them: a
        // folder anyone may write without the sticky bit is refused, and in a sticky folder
        // someone else owns only a file of ours (or none yet) is replaced.
        bool guardFolder = false;
    };

    struct Failure {
        // Refused: what is at the path, or its folder, is not safe to write; failed: the write
        // itself went wrong (no space, no permission, a file-size limit).
        enum class Kind { refused, failed };
        Kind kind = Kind::failed;
        QString reason;
    };

    // The error's description when the file could not be written; the old content then stays.
    static std::optional<QString> write(const QString& path, const QByteArray& bytes);
    static std::optional<Failure> replace(const QString& path, const QByteArray& bytes,
                                          Options options);
};
