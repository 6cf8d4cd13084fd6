#pragma once

#include "core/account/PersistedSession.h"
#include "core/base/Clock.h"
#include "core/base/Settings.h"
#include "core/menubar/MachineState.h"

#include <optional>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class AppState;

// What this machine is doing, for scripts and fleet tools: who is signed in, whether it serves
// and why, its earnings, models and versions. Built by the running copy from its live state,
// or from the files when no copy runs. Holds no credential.
struct StatusReport {
    // What the report tells, besides the machine's state.
    struct Inputs {
        bool instanceRunning = false;
        std::optional<PersistedSession> session;
        MachineState machine;
        std::optional<QString> lastAgentError;
        std::optional<qint64> earnings24h;
        std::optional<qint64> balance;
        QStringList models;
        QString appVersion;
        std::optional<QString> agentVersion;
    };

    // Machine-readable states (MachineState::name), in the order of the rules.
    struct State {
        static inline const QString signedOut = QStringLiteral("signedOut");
        static inline const QString updating = QStringLiteral("updating");
        static inline const QString paused = QStringLiteral("paused");
        static inline const QString pausedOnBattery = QStringLiteral("pausedOnBattery");
        static inline const QString pausedInUse = QStringLiteral("pausedInUse");
        static inline const QString crashing = QStringLiteral("crashing");
        static inline const QString badStanding = QStringLiteral("badStanding");
        static inline const QString provisioning = QStringLiteral("provisioning");
        static inline const QString provisionFailed = QStringLiteral("provisionFailed");
        static inline const QString idle = QStringLiteral("idle");
        static inline const QString serving = QStringLiteral("serving");
        static inline const QString notServing = QStringLiteral("notServing");
        static inline const QString shellNotRunning = QStringLiteral("shellNotRunning");
        static QStringList all() { return MachineState::allNames(); }
    };

    bool instanceRunning = false;
    std::optional<QString> handle;
    std::optional<QString> did;
    bool serving = false;
    QString state;
    // Who or what paused serving ("owner", "console", "hours", "battery", "presence").
    std::optional<QString> pausedBy;
    // In English for scripts; the same in the owner's language for the text.
    QString reason;
    QString reasonText;
    bool agentRunning = false;
    int crashLoopCount = 0;
    std::optional<QString> lastAgentError;
    std::optional<qint64> earnings24h;
    std::optional<qint64> balance;
    QStringList models;
    QString appVersion;
    std::optional<QString> agentVersion;

    friend bool operator==(const StatusReport&, const StatusReport&) = default;

    static StatusReport build(const Inputs& inputs);

    // The running copy's view, with the state its menu shows.
    static Inputs liveInputs(const AppState& state, QString appVersion);
    // Without a running copy: the session, the cached account values, the stored models and
    // the state decided from the files; the agent counts as running only when the user
    // service says so.
    static Inputs fileInputs(bool serviceRunning, const Settings& settings, const Clock& clock,
                             QString appVersion);

    QJsonObject toJson() const;
    // What the running copy answers the command line: the JSON and the owner's reason.
    QJsonObject toAnswer() const;
    // Strict about the fields the text and the exit code need; others may be missing.
    static std::optional<StatusReport> fromJson(const QJsonObject& json);
    QString toText() const;
    // 0 while serving, 1 otherwise.
    int exitCode() const { return serving ? 0 : 1; }
};
