#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Failure = AtomicFile::Failure;

// Links followed before a chain counts as a loop, as the kernel's own limit.
constexpr int maxLinks = 40;
constexpr int maxNameAttempts = 100;

// The reasons reach the owner's alerts: in the owner's language.
QString text(const char* source) {
    return QCoreApplication::translate("AtomicFile", source);
}

Failure refused(const QString& reason) {
    return {Failure::Kind::refused, reason};
}

Failure refused(const char* reason) {
    return refused(text(reason));
}

// The error is taken before anything else can change it.
Failure failed(const char* what) {
    const QString error = QString::fromLocal8Bit(std::strerror(errno));
    return {Failure::Kind::failed, QStringLiteral("%1: %2").arg(text(what), error)};
}

// The name a link at `path` finally names; `path` itself when it is no link.
std::optional<QString> resolveLinks(QString path) {
    for (int i = 0; i < maxLinks; ++i) {
        const QFileInfo info(path);
        if (!info.isSymLink()) return path;
        path = info.symLinkTarget();
        if (path.isEmpty()) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Failure> checkFolder(const struct stat& folder, const struct stat* entry) {
    const bool othersWrite = folder.st_mode & S_IWOTH;
    const bool sticky = folder.st_mode & S_ISVTX;
    if (othersWrite && !sticky)
        return refused(
            QT_TRANSLATE_NOOP("AtomicFile", "its folder is writable by anyone and not sticky"));
    const uid_t me = ::geteuid();
    if (sticky && folder.st_uid != me && entry && entry->st_uid != me)
        return refused(text(QT_TRANSLATE_NOOP("AtomicFile",
                                              "it belongs to user %1 and its folder is sticky and "
                                              "not ours"))
                           .arg(entry->st_uid));
    return std::nullopt;
}

// A new file beside the target, created here and nowhere else: O_EXCL and O_NOFOLLOW refuse
// whatever another program put at the name first.
int createBeside(int folder, const QByteArray& name, QByteArray& temporary) {
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        temporary = '.' + name + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        const int fd = ::openat(folder, temporary.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

std::optional<Failure> writeInto(int folder, const QByteArray& name, const struct stat* old,
                                 const QByteArray& bytes) {
    QByteArray temporary;
    FileDescriptor file(createBeside(folder, name, temporary));
    if (file.get() < 0)
        return failed(QT_TRANSLATE_NOOP("AtomicFile", "cannot create a file beside it"));
    const auto discard = [&](std::optional<Failure> failure) {
        ::unlinkat(folder, temporary.constData(), 0);
        return failure;
    };
    // The replacement keeps the mode the owner gave the file.
    if (old && ::fchmod(file.get(), old->st_mode & 07777) != 0)
        return discard(failed(QT_TRANSLATE_NOOP("AtomicFile", "cannot keep its permissions")));
    errno = 0;
    if (FileDescriptor::writeAll(file.get(), bytes) != bytes.size()) {
        // A write of none at all sets no error.
        if (errno == 0) errno = ENOSPC;
        return discard(failed(QT_TRANSLATE_NOOP("AtomicFile", "cannot be written whole")));
    }
    if (::fsync(file.get()) != 0)
        return discard(failed(QT_TRANSLATE_NOOP("AtomicFile", "cannot reach the disk")));
    if (!file.close()) return discard(failed(QT_TRANSLATE_NOOP("AtomicFile", "cannot be closed")));
    if (::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        return discard(failed(QT_TRANSLATE_NOOP("AtomicFile", "cannot take its name")));
    return std::nullopt;
}

} // namespace

std::optional<QString> AtomicFile::write(const QString& path, const QByteArray& bytes) {
    const auto failure = replace(path, bytes, {});
    if (!failure) return std::nullopt;
    return failure->reason;
}

std::optional<AtomicFile::Failure> AtomicFile::replace(const QString& path, const QByteArray& bytes,
                                                       Options options) {
    QString target = path;
    if (options.followLinks) {
        const auto resolved = resolveLinks(path);
        if (!resolved)
            return refused(QT_TRANSLATE_NOOP("AtomicFile", "it is a link that names no file"));
        target = *resolved;
    }
    const QFileInfo info(target);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty()) return refused(QT_TRANSLATE_NOOP("AtomicFile", "it names a folder"));
    // Everything below goes through the folder opened once, so a folder swapped in meanwhile
    // is not the one written to.
    const FileDescriptor folder(
        ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return failed(QT_TRANSLATE_NOOP("AtomicFile", "its folder cannot be opened"));
    struct stat folderInfo {};
    if (::fstat(folder.get(), &folderInfo) != 0)
        return failed(QT_TRANSLATE_NOOP("AtomicFile", "its folder cannot be read"));
    struct stat entry {};
    const bool exists = ::fstatat(folder.get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return failed(QT_TRANSLATE_NOOP("AtomicFile", "it cannot be read"));
    if (options.guardFolder) {
        if (const auto unsafe = checkFolder(folderInfo, exists ? &entry : nullptr)) return unsafe;
    }
    if (exists && S_ISLNK(entry.st_mode))
        return refused(QT_TRANSLATE_NOOP("AtomicFile", "it is a link"));
    if (exists && !S_ISREG(entry.st_mode))
        return refused(QT_TRANSLATE_NOOP("AtomicFile", "not a regular file"));
    return writeInto(folder.get(), name, exists ? &entry : nullptr, bytes);
}
