#pragma once

#include <optional>
#include <QString>
#include <QStringList>

// The end of the agent's standard-error log, for the owner to read: at most a bounded number
// of bytes from the end, topped up from the previous generation when the current file is
// short, so a fresh file after a move-aside still shows what came before. Newest line last.
class AgentLogTail {
public:
    static constexpr qint64 defaultMaxBytes = 256 * 1024;
    // Enough of the end to find the last complaint of a crashing agent.
    static constexpr qint64 errorSearchBytes = 64 * 1024;
    static constexpr int errorLineLimit = 300;

    // Lines as the owner should see them: invalid UTF-8 replaced, terminal colour codes and
    // carriage returns removed. A line cut by the byte bound is left out.
    static QStringList lines(qint64 maxBytes = defaultMaxBytes);

    // The last line that reads as an error (error, exception, fatal, panic, …), else the last
    // non-blank line; none without a log. Trimmed and at most errorLineLimit characters.
    static std::optional<QString> lastErrorLine(qint64 maxBytes = errorSearchBytes);
    static std::optional<QString> lastErrorLine(const QStringList& lines);
};
