#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// The agent's standard error, kept in ~/.tarnix/logs/agent-stderr.log below the current
// state folder. Bounded: a chunk that would take the file past the cap first moves it to
// agent-stderr.log.1 (replacing the previous one), so at most two generations stay. A chunk
// is never split, so a file passes the cap only by a single chunk larger than the cap.
// The file stays open between chunks; a log the owner moved or removed is started afresh.
// Only a regular file is written: anything else at the path (a FIFO, a device) is left alone,
// and never waited on. A chunk that does not fit (no space) is taken back whole. A failure is
// logged once until it changes.
class AgentStderrLog {
public:
    static constexpr qint64 defaultCap = 10 * 1024 * 1024;

    explicit AgentStderrLog(qint64 cap = defaultCap);
    ~AgentStderrLog();
    AgentStderrLog(const AgentStderrLog&) = delete;
    AgentStderrLog& operator=(const AgentStderrLog&) = delete;

    // A chunk that cannot be written is dropped: it has already gone to the system log.
    void append(const QByteArray& bytes);

    static QString path();

private:
    // Whether the path still names the file held open. Asks the file system only after the
    // watch saw the file renamed, unlinked or replaced (or when no watch could be set): a stat
    // of the path per chunk cost as much as the chunk's own write.
    bool stillHeld(const QByteArray& path);
    bool pathNamesHeldFile(const QByteArray& path) const;
    // True when the watch has news, or there is no watch.
    bool watchSawChange();
    void watch(const QByteArray& path);
    bool open(const QByteArray& path);
    // Whether `incoming` bytes would take the file past the cap, by what it holds now (the
    // owner may have truncated it since it was opened).
    bool wouldPassCap(qint64 incoming);
    // Moves the file to the previous generation's name; false when it stays where it is.
    static bool moveAside(const QByteArray& path);
    void close();
    // Logs a new failure once; an empty one marks success.
    void report(const QByteArray& path, const QString& failure);

    qint64 m_cap;
    int m_fd = -1;
    QByteArray m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    // What the file held when opened plus what was written since.
    qint64 m_size = 0;
    int m_inotify = -1;
    int m_watch = -1;
    QString m_lastFailure;
};
