/*
 * Looks processes up by reading /proc directly. A caller can list the ids, check an owner cheaply,
 * and then read a whole entry, which joins the owner, the executable link, the arguments and HOME.
 * Nothing is kept between calls, so a process may end at any point, and a lookup then comes back
 * empty.
 */
#include "platform/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

const QString procRoot = QStringLiteral("/proc");
const QString deletedSuffix = QStringLiteral(" (deleted)");

QString entryPath(qint32 pid, const char* name) {
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(name));
}

std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// NUL-separated records, as cmdline and environ hold them.
QByteArrayList records(const QByteArray& bytes) {
    // Each record ends in a NUL, so a, NUL, b, NUL splits into a, b and an empty tail. Only that
    // tail is dropped; empty arguments in between stay.
    QByteArrayList list = bytes.split('\0');
    if (!list.isEmpty() && list.last().isEmpty()) list.removeLast();
    return list;
}

std::optional<QByteArray> environmentValue(const QByteArray& environ, const QByteArray& name) {
    // The equals sign keeps a search for HOME from matching an entry like HOMEPATH=x.
    const QByteArray prefix = name + '=';
    for (const QByteArray& entry : records(environ))
        if (entry.startsWith(prefix)) return entry.mid(prefix.size());
    return std::nullopt;
}

std::optional<QString> executable(qint32 pid) {
    QString target = QFile::symLinkTarget(entryPath(pid, "exe"));
    if (target.isEmpty()) return std::nullopt;
    if (target.endsWith(deletedSuffix)) target.chop(deletedSuffix.size());
    return target;
}

} // namespace

QList<qint32> ProcessTable::ids() {
    QList<qint32> found;
    for (const QString& name : QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // Names such as self or sys fail the conversion and are skipped.
        const qint32 pid = name.toInt(&ok, 10);
        if (ok && pid > 0) found.append(pid);
    }
    return found;
}

std::optional<QByteArray> ProcessTable::startTime(qint32 pid) {
    const auto stat = readAll(entryPath(pid, "stat"));
    if (!stat) return std::nullopt;
    // The command name in parentheses may hold spaces and parentheses: count from the last one.
    const qsizetype nameEnd = stat->lastIndexOf(')');
    if (nameEnd < 0) return std::nullopt;
    // Without simplified(), the space after the parenthesis would give an empty first field and
    // shift the index by one.
    const QByteArrayList fields = stat->mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype startTimeAfterName = 19; // field 22, counted from field 3
    if (fields.size() <= startTimeAfterName) return std::nullopt;
    return fields[startTimeAfterName];
}

std::optional<uid_t> ProcessTable::owner(qint32 pid) {
    struct stat info {};
    // The empty name makes the path /proc/42/, the process's own folder.
    if (::stat(QFile::encodeName(entryPath(pid, "")).constData(), &info) != 0) return std::nullopt;
    return info.st_uid;
}

std::optional<ProcessTable::Entry> ProcessTable::read(qint32 pid) {
    const auto uid = owner(pid);
    const auto exe = executable(pid);
    const auto cmdline = readAll(entryPath(pid, "cmdline"));
    const auto environ = readAll(entryPath(pid, "environ"));
    // A process without HOME still gets an entry; failing any of these four reads gives none.
    if (!uid || !exe || !cmdline || !environ) return std::nullopt;
    return Entry{pid, *uid, *exe, records(*cmdline),
                 environmentValue(*environ, QByteArrayLiteral("HOME"))};
}
