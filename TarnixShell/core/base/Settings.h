#pragma once

#include "core/base/UserDefaults.h"

#include <QString>

// The owner's settings and the cached account values, with the defaults every reader applies.
// Nothing is registered as a default: a key that is absent or of the wrong type reads as its
// default here, and each read goes to the store afresh.
class Settings {
public:
    struct Key {
        static inline const QString consoleBaseUrl = QStringLiteral("consoleBaseUrl");
        static inline const QString advisorUrl = QStringLiteral("advisorUrl");
        static inline const QString machineLabel = QStringLiteral("machineLabel");
        static inline const QString inferenceModels = QStringLiteral("inferenceModels");
        static inline const QString inferenceModelsSchedules =
            QStringLiteral("inferenceModelsSchedules");
        static inline const QString scheduleLimited = QStringLiteral("scheduleLimited");
        static inline const QString idleStart = QStringLiteral("idleStart");
        static inline const QString idleEnd = QStringLiteral("idleEnd");
        static inline const QString onboardingSeen = QStringLiteral("onboardingSeen");
        static inline const QString startAtLogin = QStringLiteral("startAtLogin");
        static inline const QString autostartEntryWritten = QStringLiteral("autostartEntryWritten");
        static inline const QString cachedCredits24h = QStringLiteral("cachedCredits24h");
        static inline const QString cachedBalanceCredits = QStringLiteral("cachedBalanceCredits");
        static inline const QString cachedAgentVersion = QStringLiteral("cachedAgentVersion");
        static inline const QString metricsTextfile = QStringLiteral("metricsTextfile");
        static inline const QString pauseOnBattery = QStringLiteral("pauseOnBattery");
        static inline const QString batteryStopLevel = QStringLiteral("batteryStopLevel");
        static inline const QString batteryResumeLevel = QStringLiteral("batteryResumeLevel");
        static inline const QString pauseWhileInUse = QStringLiteral("pauseWhileInUse");
        static inline const QString idleResumeMinutes = QStringLiteral("idleResumeMinutes");
        static inline const QString animateTrayIcon = QStringLiteral("animateTrayIcon");
    };

    static inline const QString defaultConsoleBaseUrl =
        QStringLiteral("https://console.tarnix.dev");
    static inline const QString defaultAdvisorUrl =
        QStringLiteral("wss://advisor.tarnix.dev/v1/agent");
    static constexpr int defaultIdleStart = 22;
    static constexpr int defaultIdleEnd = 8;
    // Charge levels in percent, 1-100; the resume level is always above the stop level.
    static constexpr int defaultBatteryStopLevel = 20;
    static constexpr int defaultBatteryResumeLevel = 40;
    static constexpr int batteryLevelGap = 20;
    static constexpr int defaultIdleResumeMinutes = 10;
    static constexpr int maxIdleResumeMinutes = 24 * 60;

    explicit Settings(UserDefaults store = UserDefaults());

    QString consoleBaseUrl() const;
    QString advisorUrl() const;
    QString machineLabel() const;
    QString inferenceModels() const;
    std::optional<QString> inferenceModelsSchedules() const;
    bool scheduleLimited() const;
    int idleStart() const;
    int idleEnd() const;
    bool onboardingSeen() const;
    // On unless the owner turned it off.
    bool startAtLogin() const;
    bool pauseOnBattery() const;
    int batteryStopLevel() const;
    // A stored level not above the stop level reads as the stop level plus the gap, at most
    // 100 %; none when the stop level is 100 %, so only plugging in resumes.
    std::optional<int> batteryResumeLevel() const;
    bool pauseWhileInUse() const;
    int idleResumeMinutes() const;
    // Off unless the owner turned it on: every frame is drawn again by the panel's process.
    bool animateTrayIcon() const;

    UserDefaults& store() { return m_store; }
    const UserDefaults& store() const { return m_store; }

private:
    int hour(const QString& key, int fallback) const;
    // The stored whole number when it lies in [low, high], else the fallback.
    int bounded(const QString& key, int low, int high, int fallback) const;

    UserDefaults m_store;
};
