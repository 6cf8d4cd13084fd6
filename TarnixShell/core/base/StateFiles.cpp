/*
 * Joins fixed names onto one state directory and looks at or changes a few of the files there. The
 * path methods build strings and touch no file themselves. The age, runtime and pause checks ask
 * the file system on the call, and nothing is remembered between calls. The pause marker is a
 * plain flag file: its presence is the answer, and its content is not read here.
 */
#include "core/base/StateFiles.h"

#include "platform/AppendFile.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString StateFiles::dir() {
    return Paths::stateDir();
}
QString StateFiles::sessionFile() {
    return dir() + QStringLiteral("/session.json");
}
QString StateFiles::pauseMarker() {
    return dir() + QStringLiteral("/serving-paused");
}
QString StateFiles::provisionStatus() {
    return dir() + QStringLiteral("/provision-status.json");
}
QString StateFiles::badStandingAt() {
    return dir() + QStringLiteral("/bad-standing-at");
}
QString StateFiles::lastServedAt() {
    return dir() + QStringLiteral("/last-served-at");
}
QString StateFiles::logsDir() {
    return dir() + QStringLiteral("/logs");
}
QString StateFiles::agentStderrLog() {
    return logsDir() + QStringLiteral("/agent-stderr.log");
}
QString StateFiles::pythonDir() {
    return dir() + QStringLiteral("/python");
}
QString StateFiles::runtimeMarker() {
    return pythonDir() + QStringLiteral("/bin/python");
}

std::optional<double> StateFiles::ageSeconds(const QString& path, const Clock& clock) {
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return std::nullopt;
    // Counts from the modification time to now, so a file changed 1500 ms ago gives 1.5.
    return static_cast<double>(modified.msecsTo(clock.now())) / 1000.0;
}

bool StateFiles::runtimeInstalled() {
    const QFileInfo info(runtimeMarker());
    // Both tests follow a symbolic link, so a linked python counts when its target is an
    // executable regular file.
    return info.isFile() && info.isExecutable();
}

void StateFiles::setPauseMarker(bool present, const QByteArray& content) {
    if (!present) {
        QFile::remove(pauseMarker());
        return;
    }
    // The marker cannot be created inside a directory that does not exist yet.
    QDir().mkpath(dir());
    // Appended, so whatever holds the name stays as it is, and never waited on when a FIFO
    // holds it.
    if (const auto failure = AppendFile::append(pauseMarker(), content))
        SystemLog::warning("tarnix: could not create the pause marker %@: %@", pauseMarker(),
                           *failure);
}

bool StateFiles::pauseMarkerExists() {
    // Follows links, so a dangling link counts as no marker.
    return QFileInfo::exists(pauseMarker());
}
