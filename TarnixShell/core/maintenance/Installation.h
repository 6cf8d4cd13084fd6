#pragma once

#include <QString>

// Where the application is installed and where the running copy lives. An installation is a
// prefix: bin/tarnix-shell, lib/tarnix/tarnix, share/tarnix/...
class Installation {
public:
    // The identifier an update's signature must name: the desktop entry's and icon's name.
    static inline const QString applicationId = QStringLiteral("dev.tarnix.Shell");

    // The one place updates go to, wherever the running copy lives.
    static QString location();

    // The prefix of the running copy: the folder above bin/ when the program runs from a bin
    // folder; none (empty) otherwise, for example when run from a build directory.
    static QString runningPrefix();

    // Whether the package manager owns the copy at `prefix` (by default the running one): the
    // system prefix /usr, or a prefix holding the marker the Debian package installs. Such a
    // copy never replaces or removes itself.
    static bool packaged(const QString& prefix);
    static bool packaged();
    // The command that removes a packaged copy, named to the owner.
    static inline const QString packageRemoveCommand =
        QStringLiteral("sudo apt remove tarnix-shell");
    static inline const QString packageUpgradeCommand =
        QStringLiteral("sudo apt update && sudo apt upgrade");

    // Public keys whose signatures this installation accepts for updates; an update replaces
    // them with its own.
    static QString trustedKeysFolder(const QString& prefix);
    // Keys the owner (and the machine's administrator) add live outside every installation,
    // so that updates leave them: $XDG_CONFIG_HOME/tarnix/trusted-keys and this folder.
    static QString userTrustedKeysFolder();
    static inline const QString systemTrustedKeysFolder =
        QStringLiteral("/etc/tarnix/trusted-keys");
};
