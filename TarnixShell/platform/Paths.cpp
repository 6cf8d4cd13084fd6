/*
 * Resolves user folders from the environment on each call, and holds the tool paths in one shared
 * value guarded by a mutex.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QMutex>

namespace {

QMutex toolsMutex;
ToolPaths currentTools;

// An unset, empty or relative value gives the fallback.
QString xdgOr(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? value : fallback;
}

} // namespace

QString Paths::home() {
    return QDir::homePath();
}

QString Paths::configHome() {
    return xdgOr("XDG_CONFIG_HOME", home() + QStringLiteral("/.config"));
}

QString Paths::dataHome() {
    return xdgOr("XDG_DATA_HOME", home() + QStringLiteral("/.local/share"));
}

QString Paths::stateDir() {
    return home() + QStringLiteral("/.tarnix");
}

// Returns a copy made under the lock, so a later setTools does not change it.
ToolPaths Paths::tools() {
    QMutexLocker lock(&toolsMutex);
    return currentTools;
}

void Paths::setTools(const ToolPaths& tools) {
    QMutexLocker lock(&toolsMutex);
    currentTools = tools;
}
