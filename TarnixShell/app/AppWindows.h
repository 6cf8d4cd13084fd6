#pragma once

#include "platform/NoticeSink.h"

#include <memory>
#include <QObject>
#include <QPointer>

class ActivationPolicy;
class AgentSupervisor;
class AppState;
class MainWindowController;
class MenuBarController;
class MenuPanelPresenter;
class ModelManager;
class ModelsView;
class PreferencesEdits;
class PreferencesView;
class SettingsWindowController;
class DesktopPresenter;
class UpdateSource;
class WelcomeWindowController;
class WindowActivation;

// The application's windows, the main window, the settings window and the welcome wizard, built on
// first use over the shared objects, with their actions routed to the menu-bar controller.
class AppWindows : public QObject {
    Q_OBJECT
public:
    AppWindows(AppState& state, AgentSupervisor& supervisor, UpdateSource& updater,
               ActivationPolicy& activation, QObject* parent = nullptr);
    ~AppWindows() override;

    // Routes the main window's buttons to the controller's own actions.
    void connectMenu(MenuBarController& menu);
    void registerWith(DesktopPresenter& desktop);
    // The main window shows the status menu itself (no tray to show it).
    void showMenuInMain(MenuPanelPresenter& panel);

    void showMain();
    // The main window at the tab a notice is about.
    void showSubject(DesktopNotice::Subject subject);
    void showSettings();
    void showWelcome();

private:
    AppState& m_state;
    AgentSupervisor& m_supervisor;
    WindowActivation* m_activation;
    ModelManager* m_models;
    PreferencesEdits* m_preferenceEdits;
    PreferencesView* m_preferences;
    PreferencesView* m_settingsPreferences;
    std::unique_ptr<MainWindowController> m_main;
    std::unique_ptr<SettingsWindowController> m_settings;
    std::unique_ptr<WelcomeWindowController> m_welcome;
    ModelManager* m_wizardModels = nullptr;
    std::shared_ptr<QPointer<MenuBarController>> m_menu;
};
