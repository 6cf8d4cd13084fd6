/*
 * Builds paths under the state folder, creates folders on demand and replaces files there. A write
 * goes to a temporary file beside the target, which is flushed and then renamed over it, so a
 * failure before the rename leaves the old file in place.
 */
#include "AgentHome.h"

#include <cerrno>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>

QString AgentHome::stateDir() {
    return QDir::homePath() + QStringLiteral("/.tarnix");
}

QString AgentHome::file(const QString& relative) {
    return stateDir() + u'/' + relative;
}

bool AgentHome::ensureDir(const QString& path) {
    if (QFileInfo(path).isDir()) return true;
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && !ensureDir(parent)) return false;
    // Another process may create the folder after the check above, so EEXIST counts as success.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

bool AgentHome::writeAtomically(const QString& path, const QByteArray& content, mode_t mode) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!ensureDir(folder)) return false;
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp-" + QByteArray::number(::getpid()) + '-' +
                                 QByteArray::number(QRandomGenerator::global()->generate(), 16);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // The umask can remove bits from the mode given to open, so it is set again here.
    bool ok = ::fchmod(fd, mode) == 0;
    for (qsizetype done = 0; ok && done < content.size();) {
        const ssize_t n =
            ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // The call comes before "&& ok" here and below, so the descriptor is closed even after a
    // failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) ::unlink(temporary.constData());
    return ok;
}

void AgentHome::remove(const QString& path) {
    QFile::remove(path);
}
