#pragma once

#include <QString>

// The installed layout of the application: an install prefix holding bin/tarnix-shell, the
// agent at lib/tarnix/tarnix and the resources below share/tarnix/. The prefix is the folder
// above the one that holds the running executable.
class Bundle {
public:
    static QString prefix();
    static QString agentExecutable();
    static QString resourcesDir();
    // A resource by its path below share/tarnix, for example "scripts/bootstrap-python-venv.sh".
    static QString resource(const QString& relative);
};
