#pragma once

#include "core/base/PlatformWording.h"
#include "core/base/Settings.h"
#include "core/base/UserDefaultsWatcher.h"
#include "core/windows/PreferencesEdits.h"

#include <functional>
#include <optional>
#include <QCoreApplication>
#include <QCoroTask>
#include <QObject>

// The settings form as a presentation model. The name and network fields write through to the
// settings store at once; the serving hours are held as an edit until their apply stores them,
// because the menu and the status read the stored hours and must say what the agent was given.
// Each section's apply action pushes that section to the running agent. A change to the store
// from any writer is announced through changed(); an hours edit in progress stays. The hours
// edit and the apply under way are shared with the application's other forms (`edits`); the
// confirmations are this form's own and stay for as long as it lives.
class PreferencesView : public QObject {
    Q_OBJECT
public:
    // The agent reconfiguration each apply button awaits.
    struct Reconnect {
        std::function<QCoro::Task<>()> machineName;
        std::function<QCoro::Task<>()> network;
        std::function<QCoro::Task<>()> schedule;
    };

    using Section = PreferencesEdits::Section;

    // Without `edits` the form keeps its own.
    explicit PreferencesView(Reconnect reconnect, Settings settings = Settings(),
                             QObject* parent = nullptr, UserDefaultsWatchPolicy watch = {},
                             PreferencesEdits* edits = nullptr);

    QString consoleBaseUrl() const { return m_settings.consoleBaseUrl(); }
    QString advisorUrl() const { return m_settings.advisorUrl(); }
    QString machineName() const { return m_settings.machineLabel(); }
    bool scheduleLimited() const { return schedule().limited; }
    int idleStart() const { return schedule().start; }
    int idleEnd() const { return schedule().end; }
    // The hours differ from what was last applied and wait for their apply.
    bool schedulePending() const { return m_edits->schedule().has_value(); }
    bool startAtLogin() const { return m_settings.startAtLogin(); }
    bool pauseOnBattery() const { return m_settings.pauseOnBattery(); }
    int batteryStopLevel() const { return m_settings.batteryStopLevel(); }
    // None at a stop level of 100 %: only plugging in resumes.
    std::optional<int> batteryResumeLevel() const { return m_settings.batteryResumeLevel(); }
    bool pauseWhileInUse() const { return m_settings.pauseWhileInUse(); }
    int idleResumeMinutes() const { return m_settings.idleResumeMinutes(); }
    bool animateTrayIcon() const { return m_settings.animateTrayIcon(); }

    void setConsoleBaseUrl(const QString& url);
    void setAdvisorUrl(const QString& url);
    void setMachineName(const QString& name);
    void setScheduleLimited(bool limited);
    void setIdleStart(int hour);
    void setIdleEnd(int hour);
    // Writes or removes the autostart entry for the copy that runs.
    void setStartAtLogin(bool on);
    // The conditions take effect at once; nothing is pushed to the agent.
    void setPauseOnBattery(bool on);
    // Clamped to 1-100 %; a resume level left at or below it moves up by the gap.
    void setBatteryStopLevel(int percent);
    // Clamped to just above the stop level and 100 %.
    void setBatteryResumeLevel(int percent);
    void setPauseWhileInUse(bool on);
    void setIdleResumeMinutes(int minutes);
    // The menu reads it at its next beat; a desktop asking for reduced motion still wins.
    void setAnimateTrayIcon(bool on);

    bool nameApplied() const { return m_nameApplied; }
    bool networkApplied() const { return m_networkApplied; }
    bool scheduleApplied() const { return m_scheduleApplied; }

    // Each starts its own task and returns at once; while any apply of any form runs, the
    // others do nothing.
    void renameAndRestart();
    void applyNetwork();
    void applySchedule();
    // The section whose apply restarts the agent now, if any; every apply button waits for it.
    std::optional<Section> applying() const { return m_edits->applying(); }
    bool applyEnabled() const { return !applying().has_value(); }
    static QString applyingText() { return tr("Applying\u2026"); }

    QString scheduleSummary() const;
    // What the conditions do, in one sentence each.
    QString batterySummary() const;
    QString inUseSummary() const;
    static QString scheduleSummary(int start, int end);

    static QString animateTrayIconTitle() {
        return QCoreApplication::translate("PreferencesView", "Animate the tray icon");
    }
    static QString machineNamePlaceholder() {
        return PlatformWording::current().machineNamePlaceholder;
    }

signals:
    void changed();

private:
    using Schedule = PreferencesEdits::Schedule;

    Schedule storedSchedule() const;
    Schedule schedule() const { return m_edits->schedule().value_or(storedSchedule()); }
    void editSchedule(const std::function<void(Schedule&)>& change);
    void storeSchedule(const Schedule& schedule);
    void storeChanged();
    QCoro::Task<> run(std::function<QCoro::Task<>()> operation, bool PreferencesView::*flag,
                      Section section);

    Reconnect m_reconnect;
    Settings m_settings;
    PreferencesEdits* m_edits;
    bool m_nameApplied = false;
    bool m_networkApplied = false;
    bool m_scheduleApplied = false;
};
