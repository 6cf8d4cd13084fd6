#include "ui/SettingsWindowController.h"

#include "ui/Brand.h"
#include "ui/PreferencesWidget.h"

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
    delete m_window;
}

void SettingsWindowController::show() {
    if (!m_window) build();
    WindowPresenter::present(m_window, m_presenter);
}

void SettingsWindowController::build() {
    auto* window =
        new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(title);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Highlight, Brand::accent());
    palette.setColor(QPalette::Link, Brand::accent());
    window->setPalette(palette);

    auto* form = new PreferencesWidget(m_preferences);
    form->setFixedWidth(contentWidth);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(form);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_window = window;
}
