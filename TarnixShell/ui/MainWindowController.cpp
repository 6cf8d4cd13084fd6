#include "ui/MainWindowController.h"

#include "ui/AboutTabWidget.h"
#include "ui/Brand.h"
#include "ui/PreferencesWidget.h"
#include "ui/ScreenFit.h"
#include "ui/StatusTabWidget.h"
#include "ui/TabIcon.h"

#include <algorithm>
#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

MainWindowController::MainWindowController(AppState& state, UpdateSource& updater,
                                           PreferencesView& preferences, ModelsTabFactory modelsTab,
                                           Callbacks callbacks, QString appVersion,
                                           Presenter presenter, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_updater(updater)
    , m_preferences(preferences)
    , m_modelsTab(std::move(modelsTab))
    , m_callbacks(std::move(callbacks))
    , m_appVersion(std::move(appVersion))
    , m_presenter(std::move(presenter)) {}

MainWindowController::~MainWindowController() {
    // The window has no parent widget to delete it. If it was never shown, there is nothing to
    // delete.
    delete m_window;
}

void MainWindowController::show() {
    if (!m_window) build();
    // Must follow build, which creates the toolbar and stack used here. It runs on every show
    // because the available screen may have changed.
    fitToScreen();
    WindowPresenter::present(m_window, m_presenter);
}

// The tab-switching keys of the desktop's tabbed windows, wrapping around at either end.
void MainWindowController::addTabShortcuts(QWidget* window) {
    auto* next = new QShortcut(window);
    // The platform's own keys for switching tabs come first, with Ctrl+Page Down added to them.
    next->setKeys(QKeySequence::keyBindings(QKeySequence::NextChild) +
                  QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    auto* previous = new QShortcut(window);
    previous->setKeys(QKeySequence::keyBindings(QKeySequence::PreviousChild) +
                      QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    const auto step = [this](int delta) {
        const auto count = static_cast<int>(m_tabs->actions().size());
        // Adding the count keeps the left side of % from going negative: with four tabs, stepping
        // back from 0 gives (0 - 1 + 4) % 4 = 3.
        selectTab((currentTab() + delta + count) % count);
    };
    connect(next, &QShortcut::activated, this, [step] { step(1); });
    connect(previous, &QShortcut::activated, this, [step] { step(-1); });
}

// The tabs keep their size where the screen has room and scroll where it has not; the status
// menu above them, where there is no tray, counts too.
void MainWindowController::fitToScreen() {
    fitPanel();
    const int toolbar = m_window->findChild<QToolBar*>()->sizeHint().height();
    const int panel = m_panelArea ? m_panelArea->minimumHeight() : 0;
    ScreenFit::fit(m_window, QSize(contentWidth, contentHeight + toolbar + panel),
                   QSize(minimumWidth, minimumPageHeight + toolbar + panel));
}

// The status menu takes the height of its lines, up to a share of the screen; past that it
// scrolls, so the tabs below keep room on a small screen.
void MainWindowController::fitPanel() {
    if (!m_panelArea) return;
    QWidget* panel = m_panelArea->widget();
    const int lines = panel->hasHeightForWidth() ? panel->heightForWidth(contentWidth)
                                                 : panel->sizeHint().height();
    const int share = ScreenFit::room(m_window).height() * panelShareOfScreen / 100;
    m_panelArea->setFixedHeight(std::min(lines, share));
}

QWidget* MainWindowController::panelArea(QWidget* panel) {
    m_panelArea = new QScrollArea;
    m_panelArea->setWidget(panel);
    m_panelArea->setWidgetResizable(true);
    m_panelArea->setFrameShape(QFrame::NoFrame);
    m_panelArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The menu changes with the state: its area follows once the new lines are laid out.
    panel->installEventFilter(this);
    return m_panelArea;
}

bool MainWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && m_panelArea && watched == m_panelArea->widget())
        QTimer::singleShot(0, this, [this] { fitPanel(); });
    return QObject::eventFilter(watched, event);
}

int MainWindowController::currentTab() const {
    return m_stack ? m_stack->currentIndex() : 0;
}

void MainWindowController::selectTab(int index) {
    // Before the first show there are no tabs yet, so the request is dropped, as is an index out
    // of range.
    if (!m_tabs || index < 0 || index >= m_tabs->actions().size()) return;
    // Going through the action keeps the toolbar's checked button and the visible page in step.
    m_tabs->actions().at(index)->trigger();
}

// Each tab's content sits at a fixed size, tinted with the accent colour.
QWidget* MainWindowController::tab(QWidget* content) {
    auto* scroll = new QScrollArea();
    // Content taller than the tab scrolls; without a layout-driven minimum it would be squeezed.
    if (content->layout()) content->layout()->setSizeConstraint(QLayout::SetMinimumSize);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(minimumWidth, minimumPageHeight);
    QPalette palette = scroll->palette();
    palette.setColor(QPalette::Highlight, Brand::accent());
    palette.setColor(QPalette::Link, Brand::accent());
    scroll->setPalette(palette);
    return scroll;
}

void MainWindowController::build() {
    auto* window =
        new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                 Qt::WindowMinimizeButtonHint);
    window->setWindowTitle(title);
    window->setAttribute(Qt::WA_DeleteOnClose, false);

    auto* toolbar = new QToolBar(window);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setMovable(false);
    m_stack = new QStackedWidget(window);
    m_tabs = new QActionGroup(window);
    m_tabs->setExclusive(true);

    const auto& c = m_callbacks;
    const QColor ink = window->palette().color(QPalette::WindowText);
    struct Tab {
        const char* label;
        TabIcon::Symbol symbol;
        QWidget* content;
    };
    const Tab tabs[] = {
        {QT_TR_NOOP("Status"), TabIcon::Symbol::gauge,
         new StatusTabWidget(m_state, m_appVersion, {c.openProfile, c.openSetupGuide, c.signOut})},
        {QT_TR_NOOP("Models"), TabIcon::Symbol::cpu,
         m_modelsTab ? m_modelsTab() : new QLabel(tr("Models"))},
        {QT_TR_NOOP("Settings"), TabIcon::Symbol::gear, new PreferencesWidget(m_preferences)},
        {QT_TR_NOOP("About"), TabIcon::Symbol::info,
         new AboutTabWidget(m_updater, m_appVersion,
                            {c.sendBugReport, c.checkUpdates, c.installUpdate, c.uninstall})},
    };
    for (const auto& t : tabs) {
        const int index = m_stack->addWidget(tab(t.content));
        QAction* action = toolbar->addAction(TabIcon::icon(t.symbol, ink), tr(t.label));
        action->setCheckable(true);
        action->setToolTip(tr(t.label));
        m_tabs->addAction(action);
        // On toggled, not triggered: a screen reader's toggle action checks the tab without a
        // click.
        connect(action, &QAction::toggled, m_stack, [stack = m_stack, index](bool checked) {
            if (checked) stack->setCurrentIndex(index);
        });
        // Tool buttons take no focus by default: the tabs would be out of the keyboard's reach.
        toolbar->widgetForAction(action)->setFocusPolicy(Qt::TabFocus);
    }
    m_tabs->actions().first()->setChecked(true);
    addTabShortcuts(window);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_controlPanel) layout->addWidget(panelArea(m_controlPanel()));
    layout->addWidget(toolbar, 0, Qt::AlignHCenter);
    layout->addWidget(m_stack, 1);
    m_window = window;
}
