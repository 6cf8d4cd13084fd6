#pragma once

#include <map>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads the Environment= lines of a unit file the way systemd does, written from its rules
// rather than from the application's writer: each line is split into words at unquoted white
// space, quotes are removed, C escapes resolved, then the specifiers "%%" and "%h" expanded.
// A line systemd would ignore makes the whole file fail, so a test sees it.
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

inline std::optional<std::map<QString, QString>> environment(const QByteArray& file,
                                                             const QString& home) {
    std::map<QString, QString> env;
    for (const QString& raw : QString::fromUtf8(file).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') ||
            line.startsWith(u'['))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed() != QStringLiteral("Environment"))
            return std::nullopt;
        const auto assignments = words(line.mid(equals + 1));
        if (!assignments) return std::nullopt;
        for (const QString& word : *assignments) {
            const auto resolved = specifiers(word, home);
            const qsizetype split = resolved ? resolved->indexOf(u'=') : -1;
            if (split <= 0) return std::nullopt;
            env[resolved->left(split)] = resolved->mid(split + 1);
        }
    }
    return env;
}

} // namespace SystemdUnitParser
