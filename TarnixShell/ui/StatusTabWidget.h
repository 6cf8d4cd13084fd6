#pragma once

#include "core/base/Clock.h"
#include "core/windows/StatusRows.h"
#include "ui/AgentLogWindow.h"

#include <functional>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppState;
class QLabel;
class QVBoxLayout;
class QPushButton;

// The Status tab: the status rows, re-rendered whenever the account state changes, and the
// profile, setup-guide and sign-out buttons.
class StatusTabWidget : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openProfile;
        std::function<void()> openSetupGuide;
        std::function<void()> signOut;
    };

    StatusTabWidget(AppState& state, QString appVersion, Actions actions,
                    const Clock& clock = Clock::system(), QWidget* parent = nullptr);

    ~StatusTabWidget() override;

    void render();
    // The agent's log in a window of its own, built on first use.
    void showAgentLog();
    AgentLogWindow* agentLog() const { return m_log; }

private:
    AppState& m_state;
    QString m_appVersion;
    const Clock& m_clock;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QList<StatusRows::Section> m_shown;
    QList<QLabel*> m_values;
    QPushButton* m_profile;
    QPushButton* m_signOut;
    QPointer<AgentLogWindow> m_log;
};
