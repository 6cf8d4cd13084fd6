/*
 * Turns environment keys and values into quoted unit-file lines and back, and reads or replaces a
 * whole file of them. Lines are written through escaped() and read through quotedAfter() and
 * unescaped(), so a new escape must be added on both sides or the value no longer comes back.
 * Reading skips what neither parser accepts, the header included, so writing back what was read
 * keeps only assignments and unsettings.
 */
#include "platform/SystemdDropIn.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString prefix = QStringLiteral("Environment=\"");
const QString unsetPrefix = QStringLiteral("UnsetEnvironment=\"");
const QByteArray header = "# Written by Tarnix Shell: the agent's environment. The application "
                          "rewrites this file; edit the settings instead.\n[Service]\n";

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        // A raw line feed would end the assignment early, and read() splits the file at it.
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        // systemd expands specifiers that start with a percent sign, so "50%" is written as
        // "50%%".
        case '%':
            out += QStringLiteral("%%");
            break;
        default:
            // Other control characters get exactly two hex digits, as unescaped() takes two: 0x1b
            // becomes \x1b, 0x01 becomes \x01.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// Strict inverse of escaped(): a lone percent sign, an unknown escape or a bare quote gives no
// value rather than a guessed one.
std::optional<QString> unescaped(QStringView text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            if (i + 1 >= text.size() || text[i + 1] != u'%') return std::nullopt;
            out += u'%';
            ++i;
        } else if (c == u'\\') {
            if (i + 1 >= text.size()) return std::nullopt;
            const QChar e = text[++i];
            switch (e.unicode()) {
            case '\\':
            case '"':
                out += e;
                break;
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            case 'x': {
                bool ok = false;
                const int code = text.mid(i + 1, 2).toInt(&ok, 16);
                // At the end of the text mid() returns fewer than two characters, and "\x1" would
                // still parse as 1; the length check refuses it.
                if (!ok || i + 2 >= text.size()) return std::nullopt;
                out += QChar(code);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
            }
        } else if (c == u'"') {
            // A bare quote means several quoted items on one line, as in Environment="A=1" "B=2",
            // which assignment() does not produce.
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return out;
}

// The text between a line's prefix and its closing quote, unescaped.
std::optional<QString> quotedAfter(const QString& prefix, const QString& line) {
    // A line that is just the prefix also ends with a quote, its opening one; the size check keeps
    // the length below from becoming -1.
    if (!line.startsWith(prefix) || !line.endsWith(u'"') || line.size() < prefix.size() + 1)
        return std::nullopt;
    return unescaped(QStringView(line).mid(prefix.size(), line.size() - prefix.size() - 1));
}

} // namespace

QString SystemdDropIn::assignment(const QString& key, const QString& value) {
    // The quotes enclose key and value together: A with the value 5"% gives Environment="A=5\"%%".
    return prefix + escaped(key + QLatin1Char('=') + value) + QLatin1Char('"');
}

std::optional<SystemdDropIn::Entry> SystemdDropIn::parseAssignment(const QString& line) {
    const auto text = quotedAfter(prefix, line);
    if (!text) return std::nullopt;
    const qsizetype equals = text->indexOf(u'=');
    // The first equals sign splits, so "A=b=c" gives A and "b=c"; an empty key or no sign at all
    // is refused.
    if (equals <= 0) return std::nullopt;
    return Entry{text->left(equals), text->mid(equals + 1)};
}

QString SystemdDropIn::unsetting(const QString& key) {
    return unsetPrefix + escaped(key) + QLatin1Char('"');
}

std::optional<QString> SystemdDropIn::parseUnsetting(const QString& line) {
    const auto key = quotedAfter(unsetPrefix, line);
    if (!key || key->isEmpty()) return std::nullopt;
    return key;
}

SystemdDropIn::Contents SystemdDropIn::read(const QString& path) {
    Contents contents;
    // A file that cannot be read gives empty contents, which callers cannot tell from a file
    // without entries.
    const auto bytes = BoundedFile::read(path, maxFileBytes);
    if (!bytes) return contents;
    const QStringList lines = QString::fromUtf8(*bytes).split(u'\n');
    for (const QString& line : lines) {
        if (const auto entry = parseAssignment(line))
            contents.assignments.append(*entry);
        else if (const auto key = parseUnsetting(line))
            contents.unset.append(*key);
    }
    return contents;
}

bool SystemdDropIn::write(const QString& path, const Contents& contents) {
    // Checked before the disk is touched, so one long entry refuses the whole write. Key and value
    // count together, in UTF-16 units before escaping; exactly 16384 still passes.
    for (const auto& [key, value] : contents.assignments)
        if (key.size() + value.size() > maxValueLength) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray content = header;
    for (const auto& [key, value] : contents.assignments)
        content += assignment(key, value).toUtf8() + '\n';
    for (const QString& key : contents.unset)
        content += unsetting(key).toUtf8() + '\n';
    // Holds the reason when the write failed, and nothing on success.
    const auto failure = AtomicFile::write(path, content);
    if (failure)
        SystemLog::warning("tarnix: the service drop-in %@ was left as it was: %@", path, *failure);
    return !failure;
}
