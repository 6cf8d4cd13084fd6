/*
 * Connects the settings forms to the store and to the operations that reconnect the agent. Most
 * setters write to the store at once and emit changed(), but serving hours stay in the shared
 * edits until applySchedule() stores them. The three apply methods go through run(), which marks
 * the section as being applied, awaits the operation, clears the mark and sets that section's
 * applied flag. A watcher reports store changes, so an hours edit that has become equal to the
 * stored hours is dropped.
 */
#include "core/windows/PreferencesView.h"

#include "core/base/AutostartSwitch.h"
#include "core/base/HourLabel.h"
#include "core/menubar/MachineState.h"
#include "platform/SystemLog.h"

#include <algorithm>
#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

// Without shared edits the view makes its own as a child; edits passed in keep their owner and may
// outlive the view.
PreferencesView::PreferencesView(Reconnect reconnect, Settings settings, QObject* parent,
                                 UserDefaultsWatchPolicy watch, PreferencesEdits* edits)
    : QObject(parent)
    , m_reconnect(std::move(reconnect))
    , m_settings(std::move(settings))
    , m_edits(edits ? edits : new PreferencesEdits(this)) {
    auto* watcher = new UserDefaultsWatcher(m_settings.store(), watch, this);
    connect(watcher, &UserDefaultsWatcher::changed, this, &PreferencesView::storeChanged);
    connect(m_edits, &PreferencesEdits::changed, this, &PreferencesView::changed);
}

// An hours edit that another writer has made true is no longer pending.
void PreferencesView::storeChanged() {
    if (m_edits->schedule() && *m_edits->schedule() == storedSchedule())
        m_edits->setSchedule(std::nullopt);
    // Sent whether or not an edit was dropped, since the other settings may have changed as well.
    emit changed();
}

void PreferencesView::setConsoleBaseUrl(const QString& url) {
    m_settings.store().setText(Settings::Key::consoleBaseUrl, url);
    emit changed();
}

void PreferencesView::setAdvisorUrl(const QString& url) {
    m_settings.store().setText(Settings::Key::advisorUrl, url);
    emit changed();
}

void PreferencesView::setMachineName(const QString& name) {
    m_settings.store().setText(Settings::Key::machineLabel, name);
    emit changed();
}

void PreferencesView::setScheduleLimited(bool limited) {
    editSchedule([limited](Schedule& s) { s.limited = limited; });
}

void PreferencesView::setIdleStart(int hour) {
    editSchedule([hour](Schedule& s) { s.start = hour; });
}

void PreferencesView::setIdleEnd(int hour) {
    editSchedule([hour](Schedule& s) { s.end = hour; });
}

PreferencesView::Schedule PreferencesView::storedSchedule() const {
    return {m_settings.scheduleLimited(), m_settings.idleStart(), m_settings.idleEnd()};
}

void PreferencesView::editSchedule(const std::function<void(Schedule&)>& change) {
    Schedule edited = schedule();
    change(edited);
    // Going back to the stored hours leaves nothing pending: with 9 to 17 stored, moving the start
    // to 10 and back to 9 clears the edit.
    m_edits->setSchedule(edited == storedSchedule() ? std::nullopt : std::optional(edited));
}

void PreferencesView::setPauseOnBattery(bool on) {
    m_settings.store().setBoolean(Settings::Key::pauseOnBattery, on);
    emit changed();
}

void PreferencesView::setBatteryStopLevel(int percent) {
    const int stop = std::clamp(percent, 1, 100);
    UserDefaults& store = m_settings.store();
    store.setWholeNumber(Settings::Key::batteryStopLevel, stop);
    const auto resume = store.wholeNumber(Settings::Key::batteryResumeLevel)
                            .value_or(Settings::defaultBatteryResumeLevel);
    // Keeps the resume level above the stop level. With resume at 60, a stop of 80 moves resume to
    // 80 plus the gap, at most 100, while a stop of 50 leaves it alone. At a stop of 100 no higher
    // level exists, so the stored resume level stays as it is for a later, lower stop.
    if (stop < 100 && resume <= stop)
        store.setWholeNumber(Settings::Key::batteryResumeLevel,
                             std::min(stop + Settings::batteryLevelGap, 100));
    emit changed();
}

void PreferencesView::setBatteryResumeLevel(int percent) {
    const int stop = m_settings.batteryStopLevel();
    // The lowest resume level is one above the stop level: with a stop of 40, asking for 30 stores
    // 41. At a stop of 100 the clamp would have its bounds reversed, so nothing is written.
    if (stop < 100)
        m_settings.store().setWholeNumber(Settings::Key::batteryResumeLevel,
                                          std::clamp(percent, stop + 1, 100));
    emit changed();
}

void PreferencesView::setAnimateTrayIcon(bool on) {
    m_settings.store().setBoolean(Settings::Key::animateTrayIcon, on);
    emit changed();
}

void PreferencesView::setPauseWhileInUse(bool on) {
    m_settings.store().setBoolean(Settings::Key::pauseWhileInUse, on);
    emit changed();
}

void PreferencesView::setIdleResumeMinutes(int minutes) {
    m_settings.store().setWholeNumber(Settings::Key::idleResumeMinutes,
                                      std::clamp(minutes, 1, Settings::maxIdleResumeMinutes));
    emit changed();
}

void PreferencesView::setStartAtLogin(bool on) {
    if (const auto error =
            AutostartSwitch(QCoreApplication::applicationFilePath(), m_settings).set(on))
        SystemLog::error("tarnix: login-item %@ failed: %@", on ? "registration" : "removal",
                         *error);
    // Sent after a failure too, so that listeners read the state again instead of keeping the one
    // asked for.
    emit changed();
}

// Only what differs is written, so a default the owner never chose stays unstored.
void PreferencesView::storeSchedule(const Schedule& schedule) {
    const Schedule stored = storedSchedule();
    UserDefaults& store = m_settings.store();
    if (schedule.limited != stored.limited)
        store.setBoolean(Settings::Key::scheduleLimited, schedule.limited);
    if (schedule.start != stored.start)
        store.setWholeNumber(Settings::Key::idleStart, schedule.start);
    if (schedule.end != stored.end) store.setWholeNumber(Settings::Key::idleEnd, schedule.end);
}

void PreferencesView::renameAndRestart() {
    if (!applyEnabled()) return;
    run(m_reconnect.machineName, &PreferencesView::m_nameApplied, Section::machineName);
}

void PreferencesView::applyNetwork() {
    if (!applyEnabled()) return;
    run(m_reconnect.network, &PreferencesView::m_networkApplied, Section::network);
}

void PreferencesView::applySchedule() {
    if (!applyEnabled()) return;
    if (const auto edit = m_edits->schedule()) {
        // The edit is a copy, so clearing the shared one is harmless. Storing comes first because
        // clearing emits changed(), and listeners would otherwise read the old hours with no edit
        // pending.
        storeSchedule(*edit);
        m_edits->setSchedule(std::nullopt);
    }
    run(m_reconnect.schedule, &PreferencesView::m_scheduleApplied, Section::schedule);
}

// The operation is taken by value so that it lives in the coroutine's frame: if it is a lambda
// coroutine, its captures must last until it finishes. The member pointer picks which applied flag
// to set.
QCoro::Task<> PreferencesView::run(std::function<QCoro::Task<>()> operation,
                                   bool PreferencesView::*flag, Section section) {
    QPointer self(this);
    QPointer edits(m_edits);
    edits->setApplying(section);
    // An empty operation is skipped, and the section still counts as applied.
    if (operation) co_await operation();
    // Guarded apart from the view, since shared edits can outlive it. The mark must be cleared
    // even when this view is gone, or the other forms would go on seeing an apply under way.
    if (edits) edits->setApplying(std::nullopt);
    // Past this point members are used, so a view destroyed during the wait must stop here.
    if (!self) co_return;
    this->*flag = true;
    emit changed();
}

QString PreferencesView::scheduleSummary() const {
    return scheduleSummary(idleStart(), idleEnd());
}

QString PreferencesView::batterySummary() const {
    const int stop = batteryStopLevel();
    const QString resume = MachineState::holdRelease(ServingHold::onBattery, m_settings);
    // At 100 every charge is at or below the stop level, so the text leaves the percentage out.
    if (stop >= 100)
        return tr("Pauses whenever %1 runs on battery and resumes %2.")
            .arg(PlatformWording::current().thisMachine, resume);
    return tr("Pauses on battery at %1 % or less and resumes %2.")
        .arg(QLocale().toString(stop), resume);
}

QString PreferencesView::inUseSummary() const {
    return tr("Pauses as soon as you use %1 and resumes %2.")
        .arg(PlatformWording::current().thisMachine,
             MachineState::holdRelease(ServingHold::inUse, m_settings));
}

QString PreferencesView::scheduleSummary(int start, int end) {
    // Brings the difference into 0 to 23 when the hours pass midnight: 22 to 6 gives -16, which
    // becomes 8. C++ keeps the sign in %, hence the added 24.
    const int remainder = ((end - start) % 24 + 24) % 24;
    // Equal start and end mean the whole day, not zero hours.
    const int hours = remainder == 0 ? 24 : remainder;
    return tr("Serving %1 \u2192 %2 \u00b7 %n hour(s)/day", nullptr, hours)
        .arg(hourLabel(start), hourLabel(end));
}
