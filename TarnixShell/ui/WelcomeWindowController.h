#pragma once

#include "core/onboarding/WelcomeView.h"
#include "ui/WindowPresenter.h"

#include <functional>
#include <QObject>
#include <QPointer>

class AppState;
class FlowChips;
class QDialog;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

// Owns the welcome wizard's window: built on the first show(), then only hidden and shown
// again with the same content, so a pairing in progress and the automatic-install flag survive
// closing it. Renders a WelcomeView and forwards the owner's clicks to it.
class WelcomeWindowController : public QObject {
    Q_OBJECT
public:
    // The wizard's own model manager and the supervisor, created when the window is built.
    using SourcesFactory = std::function<WelcomeView::Sources()>;
    using Presenter = WindowPresenter::Function;

    static constexpr int contentWidth = 520;
    static constexpr int contentHeight = 620;
    // Smaller than this the owner cannot make it; the steps scroll below the preferred size.
    static constexpr int minimumWidth = 400;
    static constexpr int minimumHeight = 320;

    WelcomeWindowController(AppState& state, SourcesFactory sources, Presenter presenter = {},
                            WelcomePolicy policy = {},
                            QString setupScript = VenvBootstrapper::standardScriptPath(),
                            QObject* parent = nullptr);
    ~WelcomeWindowController() override;

    // "Manage all models…": set by the owner, usually to show the main window's Models tab.
    std::function<void()> onOpenModels;

    void show();
    QWidget* window() const;
    WelcomeView* view() const { return m_view; }

private:
    struct StepRow {
        QWidget* row = nullptr;
        QWidget* badge = nullptr;
        QLabel* title = nullptr;
        QLabel* description = nullptr;
        QGraphicsOpacityEffect* opacity = nullptr;
    };

    void build();
    QWidget* header();
    QWidget* nameBlock();
    QWidget* stepRow(StepRow& step, QWidget* action);
    QWidget* signInArea();
    QWidget* browserFallback();
    QWidget* modelArea();
    QWidget* runtimeArea();
    QWidget* serveArea();
    QWidget* footer();
    void render();
    void renderModelMenu();

    AppState& m_state;
    SourcesFactory m_sources;
    Presenter m_presenter;
    WelcomePolicy m_policy;
    QString m_setupScript;

    QDialog* m_window = nullptr;
    WelcomeView* m_view = nullptr;
    StepRow m_steps[4];
    QLineEdit* m_name = nullptr;
    QWidget* m_signInArea = nullptr;
    QPushButton* m_signIn = nullptr;
    QWidget* m_approval = nullptr;
    QLabel* m_approvalHint = nullptr;
    QWidget* m_browserFallback = nullptr;
    QLineEdit* m_approvalLink = nullptr;
    QLabel* m_pairError = nullptr;
    FlowChips* m_chips = nullptr;
    QToolButton* m_modelMenuButton = nullptr;
    QMenu* m_modelMenu = nullptr;
    QPushButton* m_manageModels = nullptr;
    QLabel* m_modelsError = nullptr;
    QWidget* m_runtimeArea = nullptr;
    QWidget* m_runtimeProgress = nullptr;
    QLabel* m_runtimeProgressText = nullptr;
    QWidget* m_runtimeFailure = nullptr;
    QLabel* m_runtimeFailureText = nullptr;
    QPushButton* m_installRuntime = nullptr;
    QPushButton* m_serve = nullptr;
    QLabel* m_allSet = nullptr;
    QPushButton* m_footerButton = nullptr;
};
