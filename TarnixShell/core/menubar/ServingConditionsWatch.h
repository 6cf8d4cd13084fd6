#pragma once

#include "core/base/Clock.h"
#include "core/base/Settings.h"
#include "core/supervision/ServingConditions.h"

#include <chrono>
#include <optional>
#include <QDateTime>
#include <QObject>

class IdleMonitor;
class MenuBarController;
class QTimer;
class UPowerMonitor;

struct ServingConditionsPolicy {
    std::chrono::milliseconds pollInterval{30000};
    // How long the readings must steadily call for no hold before a hold ends and the agent
    // starts again: a power or idle service that flaps starts it at most once per interval.
    std::chrono::milliseconds steadyBeforeRelease{30000};
};

// Holds serving back while the owner's conditions say so (on battery, in use) and lets it go
// when they pass, through the menu's own stop and start. The monitors are asked only while a
// condition is switched on. A hold begins at the first reading that calls for it, to spare the
// battery; it ends only once the readings have called for none for the policy's steady
// interval. The owner's own change of their conditions acts at once. When the owner resumes
// during a hold, their word stands until the decision changes (plugged in, charged, left
// alone, or another condition); the owner's own pause is never lifted by a hold ending.
class ServingConditionsWatch : public QObject {
    Q_OBJECT
public:
    ServingConditionsWatch(MenuBarController& menu, UPowerMonitor& power, IdleMonitor& idle,
                           ServingConditionsPolicy policy = {},
                           const Clock& clock = Clock::system(), Settings settings = Settings(),
                           QObject* parent = nullptr);

    // The hold the conditions call for, before the owner's word.
    ServingHold decided() const { return m_decided; }

    // Asks the monitors of the conditions that are on, and settles at once on what is known.
    void poll();
    // Settles the hold from these readings.
    void evaluate(const ServingConditions::Readings& readings);

private:
    ServingConditions::Readings readings() const;
    bool releaseIsSteady();

    MenuBarController& m_menu;
    UPowerMonitor& m_power;
    IdleMonitor& m_idle;
    ServingConditionsPolicy m_policy;
    const Clock& m_clock;
    Settings m_settings;
    QTimer* m_timer;
    // Settles again once a pending release has been steady long enough.
    QTimer* m_releaseTimer;
    ServingHold m_decided = ServingHold::none;
    std::optional<ServingHold> m_overridden;
    // The conditions the last decision was made under: a change is the owner's.
    std::optional<ServingConditions> m_conditions;
    // Since when the readings have called for no hold while one stands.
    std::optional<QDateTime> m_releaseSince;
};
