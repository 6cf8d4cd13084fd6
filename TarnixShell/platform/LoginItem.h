#pragma once

#include <optional>
#include <QString>

// Starts the application at login through an XDG autostart entry.
class LoginItem {
public:
    // $XDG_CONFIG_HOME/autostart/tarnix-shell.desktop
    static QString entryPath();
    // An entry file is there, whatever it says.
    static bool exists();
    // The entry is there and the desktop would not start it: Hidden=true, or GNOME's
    // X-GNOME-Autostart-enabled=false.
    static bool isHidden();
    // The entry is there and not hidden.
    static bool isEnabled();
    // Writes the entry for this executable; the error's description on failure.
    static std::optional<QString> registerItem(const QString& executable);
    // The program the entry starts, when its Exec line names one by absolute path; none when
    // there is no entry or it starts a program found through PATH.
    static std::optional<QString> program();
    // Removing an absent entry is harmless; the error's description on failure.
    static std::optional<QString> remove();
};
