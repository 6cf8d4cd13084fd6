#pragma once

#include <chrono>
#include <QCoroTask>
#include <QString>

// The fixed limits of the uninstall run; tests shorten them and point at a stand-in shell.
struct UninstallerConfig {
    std::chrono::milliseconds downloadStallTimeout{30000};
    qint64 maxScriptBytes = 1024 * 1024;
    std::chrono::milliseconds startTimeout{10000};
    QString shell = QStringLiteral("/bin/sh");
};

// Removes the provider from the machine with the console's uninstall script, then the
// application itself.
class Uninstaller {
public:
    // Downloads the whole script from console + "/agent/uninstall" first and runs it only when
    // the download completed with a success status, with TARNIX_UNPAIR=1 so it also deregisters
    // the machine. Its output goes to the log; returns when the shell has exited.
    static QCoro::Task<> run(QString console, UninstallerConfig config = {});

    // Moves the running installation to the trash when it is the installed application.
    static void trashSelf();
    // The rule behind trashSelf: `prefix` moves only when it is the folder at `installLocation`
    // (never a build directory or a system prefix); returns whether it moved.
    static bool trashInstallation(const QString& prefix, const QString& installLocation);
};
