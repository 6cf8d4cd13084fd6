#pragma once

#include "RunTask.h"

#include <chrono>
#include <csignal>
#include <QFile>
#include <QtGlobal>

// Whether the process has ended within a few seconds. A zombie counts as ended: whoever
// adopted it may reap it late. Ids that could name a group are never probed.
inline bool processGone(qint64 pid) {
    if (pid <= 0) return false;
    const auto ended = [pid] {
        if (::kill(static_cast<pid_t>(pid), 0) != 0) return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return true;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    };
    return waitUntil(ended, std::chrono::seconds(5));
}
