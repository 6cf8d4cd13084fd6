/*
 * Decides from the power and idle readings whether one of the owner's conditions should hold
 * serving back, and tells the menu controller. Monitor updates and the release timer evaluate the
 * readings at hand, while the poll timer and settings changes refresh the monitors first. A hold
 * starts at once, but its end must last a steady interval unless the owner changed the conditions.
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
    , m_policy(policy)
    , m_clock(clock)
    , m_settings(std::move(settings))
    , m_timer(new QTimer(this))
    , m_releaseTimer(new QTimer(this)) {
    m_releaseTimer->setSingleShot(true);
    connect(m_releaseTimer, &QTimer::timeout, this, [this] { evaluate(readings()); });
    // The monitors' signals lead to evaluate() and not to poll(), so an update does not itself ask
    // for another refresh.
    const auto settle = [this] { evaluate(readings()); };
    connect(&m_power, &UPowerMonitor::updated, this, settle);
    connect(&m_idle, &IdleMonitor::updated, this, settle);
    connect(&m_menu, &MenuBarController::holdOverridden, this,
            [this](ServingHold hold) { m_overridden = hold; });
    auto* watcher = new UserDefaultsWatcher(m_settings.store(), {}, this);
    connect(watcher, &UserDefaultsWatcher::changed, this, &ServingConditionsWatch::poll);
    m_timer->setInterval(policy.pollInterval);
    connect(m_timer, &QTimer::timeout, this, &ServingConditionsWatch::poll);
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
    // Runs with both conditions off too, so that a hold still standing can end when the owner
    // turns its condition off.
    evaluate(readings());
}

ServingConditions::Readings ServingConditionsWatch::readings() const {
    return {m_power.reading(), m_idle.idleFor(m_clock.now())};
}

void ServingConditionsWatch::evaluate(const ServingConditions::Readings& readings) {
    const ServingConditions conditions = ServingConditions::fromSettings(m_settings);
    // The first evaluation has nothing to compare with and does not count as a change. A real
    // change skips the steady wait, so the owner sees their setting act at once.
    const bool ownersChange = m_conditions && *m_conditions != conditions;
    m_conditions = conditions;
    const ServingHold next = conditions.decide(readings, m_decided);
    // Only the step from a hold to none waits. Returning here leaves the decision, the override
    // and the controller as they were.
    if (next == ServingHold::none && m_decided != ServingHold::none && !ownersChange &&
        !releaseIsSteady())
        return;
    // Short spells without a hold do not add up: if 60 s were needed, 40 s followed by one reading
    // that calls for a hold would start again from 0.
    m_releaseSince.reset();
    m_releaseTimer->stop();
    // An override lasts only as long as the decision it was made against. After a resume on
    // battery, onBattery reaches the controller as none; once the decision has changed, a later
    // onBattery holds again.
    if (next != m_decided) m_overridden.reset();
    m_decided = next;
    m_menu.holdServing(m_overridden == next ? ServingHold::none : next);
}

// Counts how long the readings have called for no hold; until the steady interval has passed
// the hold stands, and the release timer looks again when it will have.
bool ServingConditionsWatch::releaseIsSteady() {
    const QDateTime now = m_clock.now();
    // A clock set back starts the count again.
    if (!m_releaseSince || *m_releaseSince > now) m_releaseSince = now;
    const std::chrono::milliseconds held(m_releaseSince->msecsTo(now));
    if (held >= m_policy.steadyBeforeRelease) return true;
    // Waits just the time left: with 60 s needed and 45 s passed, it looks again in 15 s. Starting
    // a running timer replaces its deadline, so repeated evaluations still aim at the same moment.
    m_releaseTimer->start(m_policy.steadyBeforeRelease - held);
    return false;
}
