/*
 * Holds the log lines and a search text and works out the rest from these two on each call, so the
 * shown lines, the copied text, the placeholder and the summary agree after a reload or a new
 * query.
 */
#include "core/windows/AgentLogView.h"

#include "core/supervision/AgentLogTail.h"

void AgentLogView::reload() {
    m_lines = AgentLogTail::lines();
}

void AgentLogView::setLines(QStringList lines) {
    m_lines = std::move(lines);
}

void AgentLogView::setQuery(QString query) {
    m_query = std::move(query);
}

QStringList AgentLogView::visibleLines() const {
    const QString wanted = m_query.trimmed();
    if (wanted.isEmpty()) return m_lines;
    QStringList shown;
    for (const QString& line : m_lines)
        if (line.contains(wanted, Qt::CaseInsensitive)) shown.append(line);
    return shown;
}

// The last line ends in a newline too, so pasted text closes cleanly; with nothing shown the
// result is empty, not a lone newline.
QString AgentLogView::copyText() const {
    const QStringList shown = visibleLines();
    return shown.isEmpty() ? QString() : shown.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString AgentLogView::placeholder() const {
    if (m_lines.isEmpty()) return noLog;
    if (visibleLines().isEmpty()) return noMatch.arg(m_query.trimmed());
    return {};
}

QString AgentLogView::summary() const {
    const auto count = [](qsizetype n) {
        return QStringLiteral("%1 line%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
    };
    // A query of spaces alone counts as no search, as in visibleLines().
    if (m_query.trimmed().isEmpty()) return count(m_lines.size());
    return QStringLiteral("%1 of %2").arg(visibleLines().size()).arg(count(m_lines.size()));
}
