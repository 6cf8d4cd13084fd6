#include "platform/LoginItem.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The Exec key takes a quoted argument: inside the quotes ", `, $ and \ are escaped, then
// the value's own escaping doubles every backslash, and field codes need "%%".
QString execValue(const QString& executable) {
    QString quoted;
    for (const QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    return quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("%%"));
}

} // namespace

QString LoginItem::entryPath() {
    return Paths::configHome() + QStringLiteral("/autostart/tarnix-shell.desktop");
}

bool LoginItem::isEnabled() {
    return QFileInfo(entryPath()).isFile();
}

std::optional<QString> LoginItem::registerItem(const QString& executable) {
    if (executable.isEmpty() || !QDir::isAbsolutePath(executable))
        return QStringLiteral("executable path is not absolute");
    if (executable.contains(u'\n') || executable.contains(u'\r'))
        return QStringLiteral("executable path holds a line break");
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tarnix\n"
                                         "Comment=Tarnix provider companion\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(executable));
    file.write(entry.toUtf8());
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}
