#pragma once

#include <map>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads the environment a unit and its drop-ins give a service the way systemd does, written
// from its rules rather than from the application's writer: each Environment= or
// UnsetEnvironment= line is split into words at unquoted white space, quotes are removed, C
// escapes resolved, then the specifiers "%%" and "%h" expanded. An empty Environment= resets
// the list; UnsetEnvironment= applies after every assignment, whatever file it is in. Other
// settings are skipped; an environment line systemd would ignore makes the whole read fail,
// so a test sees it.
namespace SystemdUnitParser {

inline std::optional<QString> cunescapeOne(const QString& text, qsizetype& i) {
    if (i >= text.size()) return std::nullopt;
    const QChar c = text[i++];
    switch (c.unicode()) {
    case 'a':
        return QString(QChar(7));
    case 'b':
        return QString(QChar(8));
    case 'f':
        return QString(QChar(12));
    case 'n':
        return QStringLiteral("\n");
    case 'r':
        return QStringLiteral("\r");
    case 't':
        return QStringLiteral("\t");
    case 'v':
        return QString(QChar(11));
    case 's':
        return QStringLiteral(" ");
    case '\\':
    case '"':
    case '\'':
        return QString(c);
    case 'x': {
        bool ok = false;
        const int code = text.mid(i, 2).toInt(&ok, 16);
        if (!ok || code == 0 || text.mid(i, 2).size() != 2) return std::nullopt;
        i += 2;
        return QString(QChar(code));
    }
    default:
        return std::nullopt;
    }
}

inline std::optional<QStringList> words(const QString& text) {
    QStringList out;
    qsizetype i = 0;
    while (true) {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        if (i >= text.size()) return out;
        QString word;
        QChar quote;
        while (i < text.size()) {
            const QChar c = text[i];
            if (quote.isNull() && (c == u' ' || c == u'\t')) break;
            ++i;
            if (c == u'\\') {
                const auto escaped = cunescapeOne(text, i);
                if (!escaped) return std::nullopt;
                word += *escaped;
            } else if (!quote.isNull() && c == quote) {
                quote = QChar();
            } else if (quote.isNull() && (c == u'"' || c == u'\'')) {
                quote = c;
            } else {
                word += c;
            }
        }
        if (!quote.isNull()) return std::nullopt;
        out.append(word);
    }
}

inline std::optional<QString> specifiers(const QString& text, const QString& home) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        if (text[i] == u'%')
            out += u'%';
        else if (text[i] == u'h')
            out += home;
        else
            return std::nullopt;
    }
    return out;
}

// The files in the order systemd reads them: the unit, then its drop-ins.
inline std::optional<std::map<QString, QString>> environment(const QList<QByteArray>& files,
                                                             const QString& home) {
    std::map<QString, QString> env;
    QStringList unset;
    for (const QByteArray& file : files) {
        for (const QString& raw : QString::fromUtf8(file).split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') ||
                line.startsWith(u'['))
                continue;
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0) return std::nullopt;
            const QString key = line.left(equals).trimmed();
            if (key != QStringLiteral("Environment") && key != QStringLiteral("UnsetEnvironment"))
                continue;
            const auto values = words(line.mid(equals + 1));
            if (!values) return std::nullopt;
            if (key == QStringLiteral("Environment") && values->isEmpty()) env.clear();
            for (const QString& word : *values) {
                const auto resolved = specifiers(word, home);
                if (!resolved || resolved->isEmpty()) return std::nullopt;
                const qsizetype split = resolved->indexOf(u'=');
                if (key == QStringLiteral("UnsetEnvironment")) {
                    unset.append(*resolved);
                    continue;
                }
                if (split <= 0) return std::nullopt;
                env[resolved->left(split)] = resolved->mid(split + 1);
            }
        }
    }
    // A name unsets the variable; a NAME=VALUE word only that exact assignment.
    for (const QString& item : unset) {
        const qsizetype split = item.indexOf(u'=');
        const QString name = split < 0 ? item : item.left(split);
        const auto it = env.find(name);
        if (it != env.end() && (split < 0 || it->second == item.mid(split + 1))) env.erase(it);
    }
    return env;
}

} // namespace SystemdUnitParser
