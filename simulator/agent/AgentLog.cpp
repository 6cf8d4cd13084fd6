/*
 * Filters messages by TARNIX_LOG and writes those that pass to standard error as UTC-stamped
 * lines.
 */
#include "AgentLog.h"

#include <cstdio>
#include <QDateTime>

namespace {

// Info lines need a threshold of at most 1 and warnings at most 2, so 3 silences both. An unset or
// unknown level gives 1.
int threshold() {
    const QByteArray level = qgetenv("TARNIX_LOG").trimmed().toLower();
    if (level == "off") return 3;
    if (level == "error" || level == "warn" || level == "warning") return 2;
    return 1;
}

} // namespace

void AgentLog::info(const QString& message) {
    if (threshold() <= 1) write("INFO", message);
}

void AgentLog::warn(const QString& message) {
    if (threshold() <= 2) write("WARN", message);
}

void AgentLog::write(const char* level, const QString& message) {
    const QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + ' ' +
                            level + " tarnix: " + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}
