#pragma once

#include "core/base/Clock.h"

#include <optional>
#include <QString>

// The files under ~/.tarnix. The agent writes most of them and the application only reads
// them; a file whose attributes cannot be read, or that has no modification time, counts as
// absent, and no error about them is ever shown or logged.
class StateFiles {
public:
    static QString dir();
    static QString sessionFile();
    static QString pauseMarker();
    static QString provisionStatus();
    static QString badStandingAt();
    static QString lastServedAt();
    static QString logsDir();
    static QString agentStderrLog();
    static QString pythonDir();
    static QString runtimeMarker();

    // Now minus the modification time, in seconds; negative for a time in the future.
    static std::optional<double> ageSeconds(const QString& path, const Clock& clock);

    // The runtime is installed when its python exists and this process may execute it.
    static bool runtimeInstalled();

    // Creates (with ~/.tarnix) or removes the pause marker; `content` is appended to what it
    // holds. Every error is ignored.
    static void setPauseMarker(bool present, const QByteArray& content = {});
    static bool pauseMarkerExists();
};
