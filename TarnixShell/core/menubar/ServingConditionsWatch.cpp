/*
 * Turns battery and idle readings into a hold on serving. Timer ticks and settings changes poll
 * the monitors that are needed, monitor updates settle on the readings at hand, and both paths end
 * in evaluate, which compares with the last decision, applies an override and tells the menu. The
 * menu, monitors and clock are held by reference and must outlive the watch.
 */
#include "core/menubar/ServingConditionsWatch.h"

#include "core/base/UserDefaultsWatcher.h"
#include "core/menubar/MenuBarController.h"
#include "platform/IdleMonitor.h"
#include "platform/UPowerMonitor.h"

#include <QTimer>

ServingConditionsWatch::ServingConditionsWatch(MenuBarController& menu, UPowerMonitor& power,
                                               IdleMonitor& idle, ServingConditionsPolicy policy,
                                               const Clock& clock, Settings settings,
                                               QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_power(power)
    , m_idle(idle)
    , m_clock(clock)
    , m_settings(std::move(settings))
    , m_timer(new QTimer(this)) {
    // Monitor updates settle without a refresh, so one update cannot ask for the next.
    const auto settle = [this] { evaluate(readings()); };
    connect(&m_power, &UPowerMonitor::updated, this, settle);
    connect(&m_idle, &IdleMonitor::updated, this, settle);
    connect(&m_menu, &MenuBarController::holdOverridden, this,
            [this](ServingHold hold) { m_overridden = hold; });
    auto* watcher = new UserDefaultsWatcher(m_settings.store(), {}, this);
    connect(watcher, &UserDefaultsWatcher::changed, this, &ServingConditionsWatch::poll);
    m_timer->setInterval(policy.pollInterval);
    connect(m_timer, &QTimer::timeout, this, &ServingConditionsWatch::poll);
    // Waits for the event loop, so the menu is not called while this constructor runs.
    QTimer::singleShot(0, this, &ServingConditionsWatch::poll);
}

void ServingConditionsWatch::poll() {
    const ServingConditions conditions = ServingConditions::fromSettings(m_settings);
    // With both off nothing is read, so nothing wakes for it: turning one on is a settings
    // change, which polls at once.
    if (!conditions.pauseOnBattery && !conditions.pauseWhileInUse)
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start();
    if (conditions.pauseOnBattery) m_power.refresh();
    if (conditions.pauseWhileInUse) m_idle.refresh();
    // Runs with both conditions off too, so a hold is settled again after its setting is turned
    // off.
    evaluate(readings());
}

ServingConditions::Readings ServingConditionsWatch::readings() const {
    return {m_power.reading(), m_idle.idleFor(m_clock.now())};
}

void ServingConditionsWatch::evaluate(const ServingConditions::Readings& readings) {
    const ServingHold next =
        ServingConditions::fromSettings(m_settings).decide(readings, m_decided);
    // If the owner resumes during onBattery, the menu gets none for as long as the decision stays
    // onBattery; a change to inUse clears the override and sends inUse.
    if (next != m_decided) m_overridden.reset();
    m_decided = next;
    m_menu.holdServing(m_overridden == next ? ServingHold::none : next);
}
