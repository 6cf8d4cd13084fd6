#pragma once

#include <optional>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <sys/types.h>

// What /proc tells about one process, read directly: no tool to run, and every field is
// the kernel's own record rather than text to match.
class ProcessTable {
public:
    struct Entry {
        qint32 pid = 0;
        uid_t owner = 0;
        // The file the process runs, as the kernel resolved it; still the old path when that
        // file has been replaced or removed since (the kernel's " (deleted)" suffix is cut).
        QString executable;
        // The whole argument vector, argv[0] included.
        QByteArrayList arguments;
        std::optional<QByteArray> home;
    };

    // The ids of every process visible here.
    static QList<qint32> ids();
    // Empty when the process is gone or not ours to read.
    static std::optional<Entry> read(qint32 pid);
    // When the process started, in clock ticks since boot (the stat record's 22nd field): with
    // the id, it names one process for good, as ids are used again. Empty when it is gone.
    static std::optional<QByteArray> startTime(qint32 pid);
    // Cheap first test before the rest is read.
    static std::optional<uid_t> owner(qint32 pid);
};
