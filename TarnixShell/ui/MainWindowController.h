#pragma once

#include "ui/WindowPresenter.h"

#include <functional>
#include <QObject>
#include <QPointer>
#include <QString>

class AppState;
class PreferencesView;
class UpdateSource;
class QActionGroup;
class QScrollArea;
class QStackedWidget;
class QWidget;

// The main window: Status, Models, Settings and About, built on first show and then only
// hidden and shown again, keeping the selected tab. Titled "Tarnix" on every tab.
class MainWindowController : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> openProfile;
        std::function<void()> openSetupGuide;
        std::function<void()> signOut;
        std::function<void()> sendBugReport;
        std::function<void()> checkUpdates;
        std::function<void()> installUpdate;
        std::function<void()> uninstall;
    };
    // Builds the Models tab's content when the window is first built.
    using ModelsTabFactory = std::function<QWidget*()>;
    using Presenter = WindowPresenter::Function;

    static inline const QString title = QStringLiteral("Tarnix");
    static constexpr int contentWidth = 540;
    static constexpr int contentHeight = 600;
    // The smallest tab page the owner can make; a page scrolls below its preferred size.
    static constexpr int minimumWidth = 400;
    static constexpr int minimumPageHeight = 120;
    // The most of the screen's height the status menu above the tabs takes, in percent.
    static constexpr int panelShareOfScreen = 40;

    MainWindowController(AppState& state, UpdateSource& updater, PreferencesView& preferences,
                         ModelsTabFactory modelsTab, Callbacks callbacks, QString appVersion,
                         Presenter presenter = {}, QObject* parent = nullptr);
    ~MainWindowController() override;

    // Without a tray the window carries the status menu: the factory builds it, above the
    // tabs, when the window is built.
    void setControlPanel(std::function<QWidget*()> factory) { m_controlPanel = std::move(factory); }

    void show();
    QWidget* window() const { return m_window; }
    int currentTab() const;
    void selectTab(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* tab(QWidget* content);
    void fitToScreen();
    void fitPanel();
    QWidget* panelArea(QWidget* panel);
    void addTabShortcuts(QWidget* window);

    AppState& m_state;
    UpdateSource& m_updater;
    PreferencesView& m_preferences;
    ModelsTabFactory m_modelsTab;
    Callbacks m_callbacks;
    QString m_appVersion;
    Presenter m_presenter;
    std::function<QWidget*()> m_controlPanel;
    QPointer<QWidget> m_window;
    QScrollArea* m_panelArea = nullptr;
    QStackedWidget* m_stack = nullptr;
    QActionGroup* m_tabs = nullptr;
};
