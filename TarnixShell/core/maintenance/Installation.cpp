/*
 * Works out the update target in the home folder, the running copy's prefix, whether a prefix is
 * packaged, and where trusted keys lie.
 */
#include "core/maintenance/Installation.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString Installation::location() {
    return Paths::home() + QStringLiteral("/.local/opt/tarnix");
}

QString Installation::runningPrefix() {
    const QDir bin(QCoreApplication::applicationDirPath());
    if (bin.dirName() != QLatin1String("bin")) return {};
    return QFileInfo(bin.absoluteFilePath(QStringLiteral(".."))).canonicalFilePath();
}

bool Installation::packaged(const QString& prefix) {
    // Without this check an empty prefix would look for the marker under the root, at
    // "/share/tarnix/packaged".
    if (prefix.isEmpty()) return false;
    // Cleaning lets "/usr/" match as well.
    return QDir::cleanPath(prefix) == QLatin1String("/usr") ||
           QFileInfo(prefix + QStringLiteral("/share/tarnix/packaged")).isFile();
}

bool Installation::packaged() {
    return packaged(runningPrefix());
}

QString Installation::trustedKeysFolder(const QString& prefix) {
    return prefix + QStringLiteral("/share/tarnix/trusted-keys");
}

QString Installation::userTrustedKeysFolder() {
    return Paths::configHome() + QStringLiteral("/tarnix/trusted-keys");
}
