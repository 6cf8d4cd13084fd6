#include "ui/SettingsWindowController.h"

#include "core/windows/PreferencesView.h"
#include "ui/Brand.h"
#include "ui/PreferencesWidget.h"
#include "ui/ScreenFit.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int margin = 12;
}

SettingsWindowController::SettingsWindowController(PreferencesView& preferences,
                                                   Presenter presenter, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_presenter(std::move(presenter)) {}

SettingsWindowController::~SettingsWindowController() {
    // The window has no parent to delete it. If it is already gone, the QPointer is null and this
    // does nothing.
    delete m_window;
}

void SettingsWindowController::show() {
    if (!m_window) build();
    fitToScreen();
    WindowPresenter::present(m_window, m_presenter);
}

void SettingsWindowController::build() {
    auto* window =
        new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(tr(title));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Highlight, Brand::accent());
    palette.setColor(QPalette::Link, Brand::accent());
    window->setPalette(palette);

    m_form = new PreferencesWidget(m_preferences);
    // As wide as its column where the screen has room, narrower where it has not.
    m_form->setMaximumWidth(contentWidth);
    m_scroll = new QScrollArea(window);
    m_scroll->setWidget(m_form);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(m_scroll);
    m_window = window;
    // The form grows when the schedule opens: after it has re-rendered, the window follows.
    connect(&m_preferences, &PreferencesView::changed, window,
            [this] { QTimer::singleShot(0, m_window, [this] { fitToScreen(); }); });
}

// As tall as the form where the screen has room; the form scrolls where it has not.
void SettingsWindowController::fitToScreen() {
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    const QSize wanted(contentWidth + scrollBar + 2 * margin,
                       m_form->sizeHint().height() + 2 * margin);
    ScreenFit::fit(m_window, wanted, QSize(minimumWidth, minimumHeight));
}
