/*
 * Derives the installed paths from the running executable's folder: with the executable in
 * /opt/t/bin, the prefix is /opt/t and the agent /opt/t/lib/tarnix/tarnix.
 */
#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString executableDir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Without an application object Qt cannot tell the folder, so the kernel's link to the
    // executable is resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

QString Bundle::prefix() {
    return QDir::cleanPath(executableDir() + QStringLiteral("/.."));
}

QString Bundle::agentExecutable() {
    return prefix() + QStringLiteral("/lib/tarnix/tarnix");
}

QString Bundle::resourcesDir() {
    return prefix() + QStringLiteral("/share/tarnix");
}

QString Bundle::resource(const QString& relative) {
    return resourcesDir() + QLatin1Char('/') + relative;
}
