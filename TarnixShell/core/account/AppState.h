#pragma once

#include "core/account/PersistedSession.h"
#include "core/account/TrustLevel.h"
#include "core/base/Settings.h"
#include "core/menubar/MachineState.h"
#include "core/supervision/ServingHold.h"

#include <chrono>
#include <optional>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>

struct AppStatePolicy {
    std::chrono::milliseconds statusTimeout{10000};
};

// The observable account state that the menu, the windows and the wizard read. Main thread
// only. Every assignment notifies, also when the value is unchanged; `changed` follows every
// field's own signal so a view can re-render from one connection.
class AppState : public QObject {
    Q_OBJECT
public:
    explicit AppState(AppStatePolicy policy = {}, Settings settings = Settings(),
                      QObject* parent = nullptr);

    const std::optional<PersistedSession>& session() const { return m_session; }
    TrustLevel trustLevel() const { return m_trustLevel; }
    const std::optional<QDateTime>& attestationExpiresAt() const { return m_attestationExpiresAt; }
    qint64 creditsLast24h() const { return m_creditsLast24h; }
    const std::optional<qint64>& balanceCredits() const { return m_balanceCredits; }
    const std::optional<QString>& agentVersion() const { return m_agentVersion; }
    bool serving() const { return m_serving; }
    // The owner's condition that holds serving back right now, if any.
    ServingHold servingHold() const { return m_servingHold; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // What the machine is doing, as the menu-bar controller last decided it: every view that
    // tells it renders this.
    const MachineState& machineState() const { return m_machineState; }

    void setSession(std::optional<PersistedSession> value);
    void setTrustLevel(TrustLevel value);
    void setAttestationExpiresAt(std::optional<QDateTime> value);
    void setCreditsLast24h(qint64 value);
    void setBalanceCredits(std::optional<qint64> value);
    void setAgentVersion(std::optional<QString> value);
    void setServing(bool value);
    void setServingHold(ServingHold value);
    void setLastError(std::optional<QString> value);
    void setMachineState(MachineState value);

    // One console status request; every failure is silent and leaves the fields as they were.
    QCoro::Task<> refreshStatus();

signals:
    void sessionChanged();
    void trustLevelChanged();
    void attestationExpiresAtChanged();
    void creditsLast24hChanged();
    void balanceCreditsChanged();
    void agentVersionChanged();
    void servingChanged();
    void servingHoldChanged();
    void lastErrorChanged();
    void machineStateChanged();
    void changed();
    // After each status the console answered, with the figures it carried.
    void statusRead(std::optional<qint64> earned24h, std::optional<qint64> balance);

private:
    AppStatePolicy m_policy;
    Settings m_settings;

    std::optional<PersistedSession> m_session;
    TrustLevel m_trustLevel = TrustLevel::selfAttested;
    std::optional<QDateTime> m_attestationExpiresAt;
    qint64 m_creditsLast24h = 0;
    std::optional<qint64> m_balanceCredits;
    std::optional<QString> m_agentVersion;
    bool m_serving = false;
    ServingHold m_servingHold = ServingHold::none;
    std::optional<QString> m_lastError;
    MachineState m_machineState;
};

// "1 credit", "0 credits", "1,234 credits": grouped in the current locale, no fraction digits.
QString creditsDisplay(qint64 credits);
