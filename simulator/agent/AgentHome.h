#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// The agent's state folder ~/.tarnix and the way every file in it is written: whole files
// replaced atomically, so the application never reads half a file.
class AgentHome {
public:
    static QString stateDir();
    static QString file(const QString& relative);
    // Creates the folder (owner-only when it is new); false when it cannot exist.
    static bool ensureDir(const QString& path);
    static bool writeAtomically(const QString& path, const QByteArray& content, mode_t mode = 0644);
    static void remove(const QString& path);
};
