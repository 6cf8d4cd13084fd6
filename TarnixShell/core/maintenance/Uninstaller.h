#pragma once

#include "core/base/DownloadPolicy.h"

#include <chrono>
#include <optional>
#include <QByteArray>
#include <QCoroTask>
#include <QString>

// The fixed limits of the uninstall run; tests shorten them and point at a stand-in shell.
struct UninstallerConfig {
    // A script of a few kilobytes: 30 s without a byte, a minute in all, and at least 1 KiB a
    // second over each 10 s.
    DownloadPolicy scriptDownload{std::chrono::seconds(30), std::chrono::seconds(60), 1024,
                                  std::chrono::seconds(10)};
    qint64 maxScriptBytes = 1024 * 1024;
    std::chrono::milliseconds startTimeout{10000};
    // The script deregisters the machine; past this it is stopped and the uninstall fails.
    std::chrono::milliseconds scriptDeadline{std::chrono::minutes(5)};
    std::chrono::milliseconds systemctlTimeout{30000};
    QString shell = QStringLiteral("/bin/sh");
};

// The console's uninstall script, whole, or why it could not be had.
struct UninstallScript {
    std::optional<QByteArray> text;
    QString failure;
};

// Removes the provider from the machine with the console's uninstall script, then what the
// application itself set up, then the application.
class Uninstaller {
public:
    // Downloads the whole script from console + "/agent/uninstall"; only a complete download
    // with a success status is a script.
    static QCoro::Task<UninstallScript> fetch(QString console, UninstallerConfig config = {});

    // Runs the script with TARNIX_UNPAIR=1 so it also deregisters the machine; its output goes
    // to the log. Only when it exits with status 0 are the login item and the user service
    // removed. Why it failed, if it did; every failure is also logged.
    static QCoro::Task<std::optional<QString>> run(QByteArray script,
                                                   UninstallerConfig config = {});

    // Where the settings and the earnings history live; the uninstall script leaves them.
    static QString ownerFilesFolder();
    // Removes the settings and the earnings history (with their locks and set-aside copies),
    // and their folder when nothing else is left in it. Which file could not be removed, if
    // any.
    static std::optional<QString> removeOwnerFiles();

    // Moves the running installation to the trash when it is the installed application.
    static void trashSelf();
    // Kills the script in flight, with whatever it started; for quit, where nothing can be
    // awaited and nothing may be left behind.
    static void killRunning();
    // The rule behind trashSelf: `prefix` moves only when it is the folder at `installLocation`
    // (never a build directory or a system prefix); returns whether it moved.
    static bool trashInstallation(const QString& prefix, const QString& installLocation);

private:
    static QCoro::Task<std::optional<QString>> runScript(QByteArray script,
                                                         UninstallerConfig config);
    static QCoro::Task<std::optional<QString>> removeLocalSetup(UninstallerConfig config);
};
