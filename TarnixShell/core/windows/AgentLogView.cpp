/*
 * Holds the log lines and the search text, and works out the rest from them on each call. The
 * filtered lines feed the copied text, the placeholder and the summary, so these cannot disagree.
 */
#include "core/windows/AgentLogView.h"

#include "core/supervision/AgentLogTail.h"

#include <QCoreApplication>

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
    // A query of nothing but spaces counts as no search and shows every line.
    const QString wanted = m_query.trimmed();
    if (wanted.isEmpty()) return m_lines;
    QStringList shown;
    for (const QString& line : m_lines)
        if (line.contains(wanted, Qt::CaseInsensitive)) shown.append(line);
    return shown;
}

QString AgentLogView::copyText() const {
    const QStringList shown = visibleLines();
    // The last line gets a newline too, but with nothing shown the text is empty, not a lone
    // newline.
    return shown.isEmpty() ? QString() : shown.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString AgentLogView::placeholder() const {
    // Checked first, or a search over an empty log would blame the query.
    if (m_lines.isEmpty()) return noLog();
    if (visibleLines().isEmpty()) return noMatch().arg(m_query.trimmed());
    return {};
}

namespace {

// Outside the member, and with a plain count: lupdate misses texts inside a lambda or
// beside a cast.
QString lineCount(int n) {
    return QCoreApplication::translate("AgentLogView", "%n line(s)", nullptr, n);
}

} // namespace

QString AgentLogView::summary() const {
    const auto count = [](qsizetype n) { return lineCount(static_cast<int>(n)); };
    if (m_query.trimmed().isEmpty()) return count(m_lines.size());
    return QCoreApplication::translate("AgentLogView", "%1 of %2")
        .arg(visibleLines().size())
        .arg(count(m_lines.size()));
}
