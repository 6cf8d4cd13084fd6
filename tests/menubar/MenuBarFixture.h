#pragma once

#include "AgedFile.h"
#include "core/account/AppState.h"
#include "core/menubar/MenuBarController.h"
#include "core/supervision/AgentControl.h"
#include "FakeUpdater.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingPresenter.h"
#include "TempHome.h"

#include <chrono>
#include <map>
#include <memory>
#include <QCoroTimer>
#include <QSet>
#include <QStringList>

// An agent supervisor stand-in: start and stop flip the serving flag and are counted.
class FakeAgent final : public AgentControl {
public:
    QCoro::Task<> start() override {
        ++starts;
        if (switchTime) co_await QCoro::sleepFor(*switchTime);
        serving = true;
    }
    QCoro::Task<> stop() override {
        ++stops;
        if (switchTime) co_await QCoro::sleepFor(*switchTime);
        serving = false;
    }
    bool isServing() const override { return serving; }
    QCoro::Task<BugReport::Outcome> sendBugReport(std::optional<QString> note) override {
        notes.append(note);
        if (onBugReport) onBugReport();
        if (bugReportTime) co_await QCoro::sleepFor(*bugReportTime);
        co_return BugReport::Outcome{bugReportResult,
                                     bugReportResult ? QString() : bugReportFailure};
    }
    void setCrashLoopHandler(std::function<void(int)> handler) override {
        crashLoop = std::move(handler);
    }

    bool serving = false;
    int starts = 0;
    int stops = 0;
    QList<std::optional<QString>> notes;
    std::optional<QString> bugReportResult;
    QString bugReportFailure = BugReport::Texts::agentNotFound();
    std::function<void()> onBugReport;
    // How long the report takes; none: it completes at once.
    std::optional<std::chrono::milliseconds> bugReportTime;
    // How long a start or a stop takes; none: at once.
    std::optional<std::chrono::milliseconds> switchTime;
    std::function<void(int)> crashLoop;
};

// Answers agent commands from a table keyed by the joined arguments ("agent active"); an
// unknown command fails with status 1.
// A command named in `held` answers only once the test removes it from there.
struct FakeRunner {
    std::map<QString, AgentCommandResult> answers;
    QStringList calls;
    QSet<QString> held;

    AgentCommandRunner runner() {
        return [this](QStringList arguments) -> QCoro::Task<AgentCommandResult> {
            const QString command = arguments.join(u' ');
            calls.append(command);
            while (held.contains(command))
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            const auto found = answers.find(command);
            co_return found == answers.end() ? AgentCommandResult{1, QString()} : found->second;
        };
    }
};

// A controller over fakes in a private home, at a fixed local time. The timers are long
// unless a test shortens them, so tests drive the heartbeat and the polls themselves.
class MenuBarFixture {
public:
    explicit MenuBarFixture(const QDateTime& now = QDateTime(QDate(2026, 3, 14), QTime(15, 0)),
                            MenuBarPolicy policy = longTimers())
        : clock(now) {
        m_policy = policy;
    }

    // Static because the constructor uses it as a default argument, before any fixture exists.
    static MenuBarPolicy longTimers() {
        using namespace std::chrono_literals;
        return {1h, 1h, 1h};
    }

    MenuBarController& controller() {
        if (!m_controller) {
            MenuBarServices services;
            services.runAgentCommand = runner.runner();
            services.fetchUninstall = [this](QString console) -> QCoro::Task<UninstallScript> {
                uninstalledFrom.append(console);
                co_return uninstallScript;
            };
            services.runUninstall =
                [this](QByteArray script) -> QCoro::Task<std::optional<QString>> {
                ranScripts.append(script);
                co_return uninstallFailure;
            };
            services.trashSelf = [this] { ++trashed; };
            services.modelsConfigured = [this] { return modelsConfigured; };
            services.reducedMotion = [this] { return reducedMotion; };
            services.packaged = [this] { return packaged; };
            m_controller = std::make_unique<MenuBarController>(state, agent, updater, presenter,
                                                               services, m_policy, clock);
        }
        return *m_controller;
    }

    void signIn(const QString& handle = QStringLiteral("alice.test")) {
        // The account identifier stays the same whatever the handle, so signing in again with
        // another handle keeps the identity.
        state.setSession(PersistedSession{QStringLiteral("did:plc:alice"), handle, {}, {}});
    }
    void age(const QString& relative, qint64 seconds, const QByteArray& content = {}) {
        writeAged(home, relative, content, clock.now(), seconds);
    }
    void removeStateFile(const QString& relative) { QFile::remove(home.file(relative)); }

    TempHome home;
    ManualClock clock;
    AppState state;
    FakeAgent agent;
    FakeUpdater updater;
    RecordingPresenter presenter;
    FakeRunner runner;
    QStringList uninstalledFrom;
    UninstallScript uninstallScript{QByteArray("exit 0\n"), {}};
    QList<QByteArray> ranScripts;
    std::optional<QString> uninstallFailure;
    int trashed = 0;
    bool modelsConfigured = true;
    bool reducedMotion = false;
    bool packaged = false;

private:
    MenuBarPolicy m_policy;
    // Declared last and so destroyed first, while the fakes it was built over are still alive.
    std::unique_ptr<MenuBarController> m_controller;
};
