#include "app/AppDelegate.h"

#include "app/AgentCommands.h"
#include "app/SupervisorControl.h"
#include "app/UpdaterSource.h"
#include "core/account/AppState.h"
#include "core/account/EarningsHistory.h"
#include "core/account/SessionStore.h"
#include "core/base/AutostartSwitch.h"
#include "core/base/HttpClient.h"
#include "core/base/Settings.h"
#include "core/maintenance/Installation.h"
#include "core/maintenance/Uninstaller.h"
#include "core/maintenance/UpdateSource.h"
#include "core/menubar/MenuBarController.h"
#include "core/menubar/ServingConditionsWatch.h"
#include "core/menubar/StatusPresenter.h"
#include "core/models/ModelManager.h"
#include "core/supervision/AgentCommand.h"
#include "core/supervision/AgentSupervisor.h"
#include "platform/ActivationPolicy.h"
#include "platform/IdleMonitor.h"
#include "platform/ReducedMotion.h"
#include "platform/SystemLog.h"
#include "platform/UPowerMonitor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

QCoro::Task<UninstallScript> fetchUninstall(QString console) {
    return Uninstaller::fetch(std::move(console));
}

QCoro::Task<std::optional<QString>> runUninstall(QByteArray script) {
    return Uninstaller::run(std::move(script));
}

} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : AppDelegate(std::make_unique<UpdaterSource>(), parent) {}

// Members are initialised in the order the header declares them, so m_supervisor has to stay
// declared before m_agentControl, which dereferences it here.
AppDelegate::AppDelegate(std::unique_ptr<UpdateSource> updater, QObject* parent)
    : QObject(parent)
    , m_state(new AppState({}, Settings(), this))
    , m_supervisor(new AgentSupervisor(this))
    , m_updater(std::move(updater))
    , m_agentControl(std::make_unique<SupervisorControl>(*m_supervisor)) {
    // Every status the console answers goes into the earnings history the Status tab plots.
    connect(m_state, &AppState::statusRead, this,
            [history = std::make_shared<EarningsHistory>()](auto earned, auto balance) {
                // An answer without an earned figure adds no point. The history lives in this
                // lambda's capture, so it lasts as long as the connection.
                if (earned) history->record({QDateTime::currentDateTimeUtc(), *earned, balance});
            });
}

// The controller goes first: it unhooks itself from the agent control, which goes next.
AppDelegate::~AppDelegate() {
    delete m_menu;
    m_menu = nullptr;
    // The loop has stopped: a request still awaited would hold its task for ever.
    HttpClient::shutDown();
}

MenuBarServices AppDelegate::menuBarServices() {
    MenuBarServices services;
    services.runAgentCommand = agentCommandRunner();
    services.fetchUninstall = fetchUninstall;
    services.runUninstall = runUninstall;
    services.trashSelf = [] { Uninstaller::trashSelf(); };
    services.packaged = [] { return Installation::packaged(); };
    return services;
}

void AppDelegate::applicationDidFinishLaunching(StatusPresenter& presenter,
                                                ActivationPolicy& activation, LaunchPolicy policy) {
    activation.set(ActivationPolicy::Policy::accessory);
    registerLoginItem();

    MenuBarServices services = menuBarServices();
    services.modelsConfigured = [this] { return m_modelsConfigured; };
    // Only a tray icon moves; the terminal has nothing to keep still.
    if (!policy.menuBar.beatOnChange) {
        QPointer motion(new ReducedMotion(ReducedMotionPolicy::system(), this));
        services.reducedMotion = [motion] { return motion && motion->reduced(); };
    }
    m_menu = new MenuBarController(*m_state, *m_agentControl, *m_updater, presenter,
                                   std::move(services), policy.menuBar);
    new ServingConditionsWatch(*m_menu, *new UPowerMonitor(m_menu), *new IdleMonitor(m_menu), {},
                               Clock::system(), Settings(), m_menu);

    QPointer self(this);
    const auto checkForUpdates = [self] {
        if (self) self->m_updater->check(true);
    };
    QTimer::singleShot(0, this, checkForUpdates);
    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(policy.updateInterval);
    connect(m_updateTimer, &QTimer::timeout, this, checkForUpdates);
    m_updateTimer->start();

    QTimer::singleShot(0, this, [self] {
        if (self) self->startTask();
    });
}

QCoro::Task<> AppDelegate::startTask() {
    QPointer self(this);
    m_state->setSession(SessionStore::load());
    offerWelcome();
    // With the service installed its manager already runs the agent.
    if (m_state->session() && !m_supervisor->launchAgentInstalled()) co_await m_supervisor->start();
    if (!self) co_return;
}

// In service mode the agent holds the model list: the wizard waits for its answer, the start
// does not.
QCoro::Task<> AppDelegate::offerWelcome() {
    QPointer self(this);
    const bool configured = co_await ModelManager::anyConfigured(m_supervisor);
    if (!self) co_return;
    m_modelsConfigured = configured;
    if (m_menu) m_menu->showWelcomeIfNeeded();
}

void AppDelegate::applicationWillTerminate() {
    // Their coroutines never resume after quit: nothing else would end them.
    AgentCommand::killAll();
    Uninstaller::killRunning();
    m_supervisor->stopSynchronously();
}

void AppDelegate::registerLoginItem() {
    if (const auto error =
            AutostartSwitch(QCoreApplication::applicationFilePath()).registerAtLaunch())
        SystemLog::error("tarnix: login-item registration failed: %@", *error);
}
