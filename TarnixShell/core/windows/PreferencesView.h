#pragma once

#include "core/base/PlatformWording.h"
#include "core/base/Settings.h"

#include <functional>
#include <QCoroTask>
#include <QObject>

// The settings form as a presentation model: every field writes through to the settings store
// at once, and each section's apply action pushes that section to the running agent. The
// confirmations stay for as long as this instance lives.
class PreferencesView : public QObject {
    Q_OBJECT
public:
    // The agent reconfiguration each apply button awaits.
    struct Reconnect {
        std::function<QCoro::Task<>()> machineName;
        std::function<QCoro::Task<>()> network;
        std::function<QCoro::Task<>()> schedule;
    };

    explicit PreferencesView(Reconnect reconnect, Settings settings = Settings(),
                             QObject* parent = nullptr);

    QString consoleBaseUrl() const { return m_settings.consoleBaseUrl(); }
    QString advisorUrl() const { return m_settings.advisorUrl(); }
    QString machineName() const { return m_settings.machineLabel(); }
    bool scheduleLimited() const { return m_settings.scheduleLimited(); }
    int idleStart() const { return m_settings.idleStart(); }
    int idleEnd() const { return m_settings.idleEnd(); }
    bool startAtLogin() const { return m_settings.startAtLogin(); }

    void setConsoleBaseUrl(const QString& url);
    void setAdvisorUrl(const QString& url);
    void setMachineName(const QString& name);
    void setScheduleLimited(bool limited);
    void setIdleStart(int hour);
    void setIdleEnd(int hour);
    // Writes or removes the autostart entry for the copy that runs.
    void setStartAtLogin(bool on);

    bool nameApplied() const { return m_nameApplied; }
    bool networkApplied() const { return m_networkApplied; }
    bool scheduleApplied() const { return m_scheduleApplied; }

    // Each starts its own task and returns at once; pressing again starts another.
    void renameAndRestart();
    void applyNetwork();
    void applySchedule();

    QString scheduleSummary() const;
    static QString scheduleSummary(int start, int end);

    static inline const QString machineNamePlaceholder =
        PlatformWording::current().machineNamePlaceholder;

signals:
    void changed();

private:
    QCoro::Task<> run(std::function<QCoro::Task<>()> operation, bool PreferencesView::*flag);

    Reconnect m_reconnect;
    Settings m_settings;
    bool m_nameApplied = false;
    bool m_networkApplied = false;
    bool m_scheduleApplied = false;
};
