/*
 * Reads the pretty name out of a machine-info text by a line scan, from a file of at most 64 KiB,
 * and takes the network name from Qt.
 */
#include "platform/HostName.h"

#include "platform/BoundedFile.h"

#include <QFile>
#include <QSysInfo>

namespace {

const QByteArray prettyKey = "PRETTY_HOSTNAME=";

// Undoes the quoting hostnamectl writes: "double" with backslash escapes, or 'single'.
QString unquote(const QString& value) {
    if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'')
        return value.mid(1, value.size() - 2);
    if (value.size() < 2 || value.front() != u'"' || value.back() != u'"') return value;
    QString out;
    const QString inner = value.mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // A backslash gives way to the character after it, so \"a\" inside the quotes becomes "a";
        // one at the very end stays.
        if (inner[i] == u'\\' && i + 1 < inner.size()) ++i;
        out += inner[i];
    }
    return out;
}

} // namespace

QString HostName::prettyNameIn(const QByteArray& machineInfo) {
    QString found;
    for (const QByteArray& line : machineInfo.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // No early exit: a later assignment replaces an earlier one, as in a shell.
        if (trimmed.startsWith(prettyKey))
            found = unquote(QString::fromUtf8(trimmed.mid(prettyKey.size())));
    }
    return found;
}

QString HostName::prettyName(const QString& machineInfoFile) {
    const auto bytes = BoundedFile::read(machineInfoFile, 64 * 1024);
    return bytes ? prettyNameIn(*bytes) : QString();
}

QString HostName::hostName() {
    return QSysInfo::machineHostName();
}
