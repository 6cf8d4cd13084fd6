#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The agent's log as the log window shows it: the bounded tail, newest last, narrowed by a
// search text (case-insensitive), and the shown lines as text to copy.
class AgentLogView {
public:
    static QString title() { return QCoreApplication::translate("AgentLogView", "Agent log"); }
    static QString noLog() {
        return QCoreApplication::translate("AgentLogView",
                                           "The agent has written nothing to its log yet.");
    }
    static QString noMatch() {
        return QCoreApplication::translate("AgentLogView", "No line matches “%1”.");
    }

    // Reads the tail of the log afresh.
    void reload();
    void setLines(QStringList lines);
    void setQuery(QString query);

    const QString& query() const { return m_query; }
    QStringList visibleLines() const;
    QString copyText() const;
    // What to show instead of lines, when there are none to show.
    QString placeholder() const;
    // "12 of 340 lines" while searching, "340 lines" otherwise.
    QString summary() const;

private:
    QStringList m_lines;
    QString m_query;
};
