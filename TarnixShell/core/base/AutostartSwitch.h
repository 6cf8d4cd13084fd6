#pragma once

#include "core/base/Settings.h"

#include <optional>
#include <QString>

// The owner's "Start Tarnix when I log in" switch and the autostart entry that follows it.
// Off removes the entry, and no launch writes it again until the owner turns it back on. An
// owner may also turn it off outside the application, by deleting the entry or hiding it
// (Hidden=true, or GNOME's X-GNOME-Autostart-enabled=false): the switch then follows. A
// setting records that the entry was written once, which tells a deleted entry from a first
// launch.
class AutostartSwitch {
public:
    // `program` is the copy the entry starts: the one that runs.
    explicit AutostartSwitch(QString program, Settings settings = Settings());

    bool isOn() const { return m_settings.startAtLogin(); }

    // Stores the choice, then writes or removes the entry; the error's description on failure.
    std::optional<QString> set(bool on);

    // At every launch, with the switch on: the first launch writes the entry for this copy, as
    // does finding one that names a program that is gone (an old copy moved or replaced); an
    // entry the owner wrote stays, and one the owner deleted or hid turns the switch off.
    std::optional<QString> registerAtLaunch();

    // After the entry has been removed for good (uninstalling): a later install starts afresh.
    static void forgetEntry(Settings settings = Settings());

private:
    std::optional<QString> writeEntry();

    QString m_program;
    Settings m_settings;
};
