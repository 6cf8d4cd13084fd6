#pragma once

#include "core/base/Settings.h"

#include <optional>
#include <QString>

// The owner's "Start Tarnix when I log in" switch and the autostart entry that follows it.
// Off removes the entry, and no launch writes it again until the owner turns it back on.
class AutostartSwitch {
public:
    // `program` is the copy the entry starts: the one that runs.
    explicit AutostartSwitch(QString program, Settings settings = Settings());

    bool isOn() const { return m_settings.startAtLogin(); }

    // Stores the choice, then writes or removes the entry; the error's description on failure.
    std::optional<QString> set(bool on);

    // At every launch, with the switch on: a missing entry, or one naming a program that is
    // gone (an old copy moved or replaced), is written for this copy; an entry the owner wrote
    // stays.
    std::optional<QString> registerAtLaunch() const;

private:
    QString m_program;
    Settings m_settings;
};
