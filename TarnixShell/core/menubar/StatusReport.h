#pragma once

#include "core/account/PersistedSession.h"
#include "core/base/Clock.h"
#include "core/base/Settings.h"
#include "core/supervision/ServingHold.h"

#include <optional>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class AppState;

// What this machine is doing, for scripts and fleet tools: who is signed in, whether it serves
// and why, its earnings, models and versions. Built by the running copy from its live state,
// or from the files when no copy runs. Holds no credential.
struct StatusReport {
    // What the state is decided from.
    struct Inputs {
        bool instanceRunning = false;
        std::optional<PersistedSession> session;
        // The agent runs, as a child or as the user service.
        bool agentRunning = false;
        // The owner's condition that holds serving back in the running copy.
        ServingHold hold = ServingHold::none;
        int crashLoopCount = 0;
        std::optional<QString> lastAgentError;
        std::optional<qint64> earnings24h;
        std::optional<qint64> balance;
        QStringList models;
        QString appVersion;
        std::optional<QString> agentVersion;
    };

    // Machine-readable states, first matching rule wins in this order.
    struct State {
        static inline const QString signedOut = QStringLiteral("signedOut");
        static inline const QString paused = QStringLiteral("paused");
        static inline const QString pausedOnBattery = QStringLiteral("pausedOnBattery");
        static inline const QString pausedInUse = QStringLiteral("pausedInUse");
        static inline const QString provisioning = QStringLiteral("provisioning");
        static inline const QString provisionFailed = QStringLiteral("provisionFailed");
        static inline const QString idle = QStringLiteral("idle");
        static inline const QString crashing = QStringLiteral("crashing");
        static inline const QString badStanding = QStringLiteral("badStanding");
        static inline const QString serving = QStringLiteral("serving");
        static inline const QString shellNotRunning = QStringLiteral("shellNotRunning");
        static inline const QString notServing = QStringLiteral("notServing");
        static QStringList all();
    };

    bool instanceRunning = false;
    std::optional<QString> handle;
    std::optional<QString> did;
    bool serving = false;
    QString state;
    QString reason;
    bool agentRunning = false;
    int crashLoopCount = 0;
    std::optional<QString> lastAgentError;
    std::optional<qint64> earnings24h;
    std::optional<qint64> balance;
    QStringList models;
    QString appVersion;
    std::optional<QString> agentVersion;

    friend bool operator==(const StatusReport&, const StatusReport&) = default;

    static StatusReport build(const Inputs& inputs, const Settings& settings, const Clock& clock);

    // The running copy's view.
    static Inputs liveInputs(const AppState& state, int crashLoopCount, QString appVersion);
    // Without a running copy: the session, the cached account values and the stored models;
    // the agent counts as running only when the user service says so.
    static Inputs fileInputs(bool serviceRunning, const Settings& settings, QString appVersion);

    QJsonObject toJson() const;
    // Strict about the fields the text and the exit code need; others may be missing.
    static std::optional<StatusReport> fromJson(const QJsonObject& json);
    QString toText() const;
    // 0 while serving, 1 otherwise.
    int exitCode() const { return serving ? 0 : 1; }
};
