/*
 * Sets up the main, settings and welcome window controllers over one shared set of objects and
 * gives them callbacks for the work they start. The main window's buttons reach the menu-bar
 * controller through a shared cell that is empty until connectMenu() fills it, so the windows can
 * be built before that controller exists. Openers registered with the desktop presenter and the
 * show functions lead to the same controllers. The state, supervisor and updater are held by
 * reference and must outlive this object.
 */
#include "app/AppWindows.h"

#include "app/WelcomeSources.h"
#include "core/account/AppState.h"
#include "core/menubar/MenuBarController.h"
#include "core/models/ModelManager.h"
#include "core/supervision/AgentSupervisor.h"
#include "core/windows/ModelsView.h"
#include "core/windows/PreferencesView.h"
#include "ui/DesktopPresenter.h"
#include "ui/MainWindowController.h"
#include "ui/MenuPanelPresenter.h"
#include "ui/ModelsViewWidget.h"
#include "ui/SettingsWindowController.h"
#include "ui/WelcomeWindowController.h"
#include "ui/WindowActivation.h"

#include <QPointer>

namespace {

// A button of the main window starts the controller's own work, holding it weakly.
template <typename Work>
std::function<void()> weakly(std::shared_ptr<QPointer<MenuBarController>> menu, Work work) {
    // Two levels of indirection: the shared cell lets a controller be set after the callback was
    // made, and the QPointer in it turns null when that controller is deleted. In both empty cases
    // a press does nothing.
    return [menu, work] {
        if (*menu) work(**menu);
    };
}

// Each settings form has its own: its confirmations show where the owner pressed. The hours
// being edited and the apply under way are the same in every form.
PreferencesView* preferencesView(AgentSupervisor& supervisor, PreferencesEdits* edits,
                                 QObject* parent) {
    // The three steps keep a reference to the supervisor, so it must outlive the view.
    return new PreferencesView({[&supervisor] { return supervisor.applyMachineNameAndReconnect(); },
                                [&supervisor] { return supervisor.applyNetworkAndReconnect(); },
                                [&supervisor] { return supervisor.applyScheduleAndReconnect(); }},
                               Settings(), parent, {}, edits);
}

} // namespace

AppWindows::AppWindows(AppState& state, AgentSupervisor& supervisor, UpdateSource& updater,
                       ActivationPolicy& activation, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_supervisor(supervisor)
    , m_activation(new WindowActivation(activation, this))
    , m_models(new ModelManager(&supervisor, {}, this))
    , m_preferenceEdits(new PreferencesEdits(this))
    , m_preferences(preferencesView(supervisor, m_preferenceEdits, this))
    , m_settingsPreferences(preferencesView(supervisor, m_preferenceEdits, this)) {
    // Copies the pointer, not this, so the callback depends only on the WindowActivation object.
    const auto present = [activation = m_activation](QWidget* window) {
        activation->present(window);
    };
    // The cell has to exist before the callbacks below copy it; a later replacement of m_menu
    // itself would leave them looking at the old one.
    m_menu = std::make_shared<QPointer<MenuBarController>>();
    const auto& menu = m_menu;
    // These are matched to the struct's fields by position and share one type, so swapping two
    // still compiles and wires the buttons wrongly.
    MainWindowController::Callbacks callbacks{
        weakly(menu, [](MenuBarController& m) { m.openProfile(); }),
        weakly(menu, [](MenuBarController& m) { m.showWelcome(); }),
        weakly(menu, [](MenuBarController& m) { m.signOut(); }),
        weakly(menu, [](MenuBarController& m) { m.sendBugReport(); }),
        weakly(menu, [](MenuBarController& m) { m.checkUpdates(); }),
        weakly(menu, [](MenuBarController& m) { m.installUpdate(); }),
        weakly(menu, [](MenuBarController& m) { m.confirmUninstall(); }),
    };
    ModelManager* models = m_models;
    AgentSupervisor* agent = &m_supervisor;
    // Each call makes a new view and widget over the same model manager. The widget refers to the
    // view, and taking it as a child ties the view's life to the widget's.
    auto modelsTab = [models, agent]() -> QWidget* {
        auto* view =
            new ModelsView(*models, [agent] { return agent->applyModelSchedulesAndReconnect(); });
        auto* widget = new ModelsViewWidget(*view);
        view->setParent(widget);
        return widget;
    };
    m_main = std::make_unique<MainWindowController>(state, updater, *m_preferences, modelsTab,
                                                    std::move(callbacks),
                                                    QStringLiteral(TARNIX_VERSION), present);
    m_settings = std::make_unique<SettingsWindowController>(*m_settingsPreferences, present);

    // The wizard has a model manager of its own, made on the first call and reused by later ones.
    auto sources = [this]() {
        if (!m_wizardModels) m_wizardModels = new ModelManager(&m_supervisor, {}, this);
        return WelcomeSources::of(*m_wizardModels, m_supervisor);
    };
    m_welcome = std::make_unique<WelcomeWindowController>(state, sources, present);
    m_welcome->onOpenModels = [this] {
        m_main->show();
        m_main->selectTab(1);
    };
}

// Defined here, where the window controllers are complete types, because unique_ptr cannot delete
// the types the header only declares.
AppWindows::~AppWindows() = default;

// Writes into the shared cell, so callbacks handed out earlier see the controller too.
void AppWindows::connectMenu(MenuBarController& menu) {
    *m_menu = &menu;
}

void AppWindows::registerWith(DesktopPresenter& desktop) {
    desktop.setWindowOpener(AppWindow::main, [this] { showMain(); });
    desktop.setWindowOpener(AppWindow::welcome, [this] { showWelcome(); });
}

// The panel is kept by reference and asked for a widget later, so it must live as long as the main
// window can ask.
void AppWindows::showMenuInMain(MenuPanelPresenter& panel) {
    m_main->setControlPanel([&panel] { return panel.createPanel(); });
}

void AppWindows::showMain() {
    m_main->show();
}

// The numbers are tab positions in the main window and must follow its tab order. A subject other
// than status opens tab 3.
void AppWindows::showSubject(DesktopNotice::Subject subject) {
    constexpr int statusTab = 0;
    constexpr int aboutTab = 3;
    m_main->show();
    m_main->selectTab(subject == DesktopNotice::Subject::status ? statusTab : aboutTab);
}

void AppWindows::showSettings() {
    m_settings->show();
}

void AppWindows::showWelcome() {
    m_welcome->show();
}
