/*
 * Keeps the desktop autostart entry that launches the program at login: writes it, reads it back
 * and removes it. Everything works on the single file at entryPath(), and no state is held in
 * between, so each query reflects the file as it is now. What registerItem() encodes into the Exec
 * line, program() decodes in reverse order. The functions that change the file return none on
 * success and an error text otherwise.
 */
#include "platform/LoginItem.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The Exec key takes a quoted argument: inside the quotes ", `, $ and \ are escaped, then
// the value's own escaping doubles every backslash, and field codes need "%%".
QString execValue(const QString& executable) {
    // The order matters: the quoting escapes go in first, then their backslashes are doubled. The
    // path /opt/a$b becomes "/opt/a\$b" and is stored as "/opt/a\\$b".
    QString quoted;
    for (const QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    return quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("%%"));
}

const QString execKey = QStringLiteral("Exec=");
const QString mainGroup = QStringLiteral("[Desktop Entry]");
const QString hiddenKey = QStringLiteral("Hidden");
const QString gnomeEnabledKey = QStringLiteral("X-GNOME-Autostart-enabled");
const QString trueWord = QStringLiteral("true");
const QString falseWord = QStringLiteral("false");
constexpr qint64 maxEntryBytes = 64 * 1024;

// Undoes the value's own escaping (\s, \n, \t, \r, \\).
QString unescapeValue(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        // An unlisted escape yields the character itself, which is also how a doubled backslash
        // becomes one.
        const QChar next = value[++i];
        text += next == u's'   ? QChar(u' ')
                : next == u'n' ? QChar(u'\n')
                : next == u't' ? QChar(u'\t')
                : next == u'r' ? QChar(u'\r')
                               : next;
    }
    return text;
}

// The first word of an Exec value: quoted with backslash escapes inside, or plain up to a space.
QString firstArgument(const QString& exec) {
    QString word = exec.section(u' ', 0, 0);
    if (exec.startsWith(u'"')) {
        word.clear();
        for (qsizetype i = 1; i < exec.size() && exec[i] != u'"'; ++i) {
            // Steps over the backslash and takes the next character literally, so an escaped quote
            // does not end the word.
            if (exec[i] == u'\\' && i + 1 < exec.size()) ++i;
            word += exec[i];
        }
    }
    return word.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

QString LoginItem::entryPath() {
    return Paths::configHome() + QStringLiteral("/autostart/tarnix-shell.desktop");
}

bool LoginItem::exists() {
    return QFileInfo(entryPath()).isFile();
}

// An entry that can't be read counts as not hidden. Only keys in the main group matter, and either
// one is enough to switch the entry off.
bool LoginItem::isHidden() {
    const auto bytes = BoundedFile::read(entryPath(), maxEntryBytes);
    if (!bytes) return false;
    bool inMainGroup = false;
    for (const QString& raw : QString::fromUtf8(*bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == mainGroup;
            continue;
        }
        if (!inMainGroup) continue;
        const QString key = line.section(u'=', 0, 0).trimmed();
        // Takes everything after the first equals sign, so a value may hold further ones.
        const QString value = line.section(u'=', 1).trimmed();
        if (key == hiddenKey && value == trueWord) return true;
        if (key == gnomeEnabledKey && value == falseWord) return true;
    }
    return false;
}

bool LoginItem::isEnabled() {
    return exists() && !isHidden();
}

std::optional<QString> LoginItem::registerItem(const QString& executable) {
    if (executable.isEmpty() || !QDir::isAbsolutePath(executable))
        return QCoreApplication::translate("LoginItem", "executable path is not absolute");
    // A line break would end the Exec line early and let the rest of the path stand as a line of
    // its own in the entry.
    if (executable.contains(u'\n') || executable.contains(u'\r'))
        return QCoreApplication::translate("LoginItem", "executable path holds a line break");
    const QString path = entryPath();
    // A folder that already exists counts as success.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QCoreApplication::translate("LoginItem", "cannot create %1")
            .arg(QFileInfo(path).absolutePath());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tarnix\n"
                                         "Comment=Tarnix provider companion\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(executable));
    return AtomicFile::write(path, entry.toUtf8());
}

std::optional<QString> LoginItem::program() {
    const auto bytes = BoundedFile::read(entryPath(), maxEntryBytes);
    if (!bytes) return std::nullopt;
    // The first Exec line decides: if its program is not an absolute path, the answer is none and
    // no later line is tried.
    for (const QString& line : QString::fromUtf8(*bytes).split(u'\n')) {
        if (!line.startsWith(execKey)) continue;
        // The value's escaping comes off before the quoting, so "/opt/a\\$b" turns into
        // "/opt/a\$b" and then /opt/a$b.
        const QString program = firstArgument(unescapeValue(line.mid(execKey.size())));
        if (!QDir::isAbsolutePath(program)) return std::nullopt;
        return program;
    }
    return std::nullopt;
}

std::optional<QString> LoginItem::remove() {
    QFile file(entryPath());
    // The existence check follows links, so a link to a missing target looks absent; the second
    // test still gets it removed. With nothing there, the removal counts as done.
    if (!file.exists() && !QFileInfo(entryPath()).isSymLink()) return std::nullopt;
    if (!file.remove()) return file.errorString();
    return std::nullopt;
}
