/*
 * Turns a status menu into widgets: info entries become text lines, runs of actions become rows of
 * buttons and separators become rules. The panel comes from createPanel and the menu from
 * showMenu, in either order: each calls render, which draws nothing until it has both. A click
 * travels back through the action handler, and a menu that differs from the last one replaces the
 * whole content.
 */
#include "ui/MenuPanelPresenter.h"

#include "ui/FormStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int panelMargin = 16;
constexpr int lineSpacing = 6;

QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

MenuPanelPresenter::MenuPanelPresenter(QObject* parent)
    : QObject(parent) {}

QString MenuPanelPresenter::buttonName(MenuModel::Action action) {
    using Action = MenuModel::Action;
    // There is no default case, so compilers that check enum switches can point out an action that
    // has no name here.
    switch (action) {
    case Action::signIn:
        return QStringLiteral("menu.signIn");
    case Action::startServing:
        return QStringLiteral("menu.startServing");
    case Action::stopServing:
        return QStringLiteral("menu.stopServing");
    case Action::restartServing:
        return QStringLiteral("menu.restartServing");
    case Action::sendBugReport:
        return QStringLiteral("menu.sendBugReport");
    case Action::checkUpdates:
        return QStringLiteral("menu.checkUpdates");
    case Action::installUpdate:
        return QStringLiteral("menu.installUpdate");
    case Action::openMainWindow:
        return QStringLiteral("menu.openMainWindow");
    case Action::quit:
        return QStringLiteral("menu.quit");
    }
    // Reached only by a value without a case above; its button then gets an empty object name.
    return {};
}

QWidget* MenuPanelPresenter::createPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("menuPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(panelMargin, panelMargin, panelMargin, panelMargin);
    // Must be set before render, which returns at once without a panel.
    m_panel = panel;
    render();
    return panel;
}

void MenuPanelPresenter::showMenu(const MenuModel& menu) {
    // An equal menu keeps the present widgets, and with them keyboard focus and any selected text.
    // Before the first call m_menu is empty, which equals no menu.
    if (m_menu == menu) return;
    m_menu = menu;
    render();
}

// Built anew on every change; the old content goes later, as its button may be the one
// whose click brought the change.
void MenuPanelPresenter::render() {
    // m_panel turns null when the window that owns the panel is destroyed; the menu is still
    // stored for a later panel.
    if (!m_panel || !m_menu) return;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    auto* content = new QWidget(m_panel);
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(lineSpacing);
    QHBoxLayout* buttons = nullptr;
    // Starts true so that a leading separator draws nothing. Of two separators in a row only the
    // first draws a rule, also when just a skipped openMainWindow entry stood between them.
    bool ruled = true;
    for (const MenuModel::Entry& entry : m_menu->entries) {
        switch (entry.kind) {
        case MenuModel::Entry::Kind::info: {
            QLabel* label = FormStyle::label(entry.text, FormStyle::Text::secondary, content);
            label->setObjectName(QStringLiteral("menuLine"));
            // Characters that look like markup are shown as they are.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            lines->addWidget(label);
            buttons = nullptr;
            ruled = false;
            break;
        }
        case MenuModel::Entry::Kind::action: {
            // This window is the main window already.
            if (entry.action == MenuModel::Action::openMainWindow) break;
            if (!buttons) {
                buttons = new QHBoxLayout;
                buttons->addStretch(1);
                lines->addLayout(buttons);
            }
            auto* button = new QPushButton(FormStyle::buttonTitle(entry.text), content);
            // An action entry must carry an action. It is copied for the click, since a new menu
            // may replace the entry meanwhile.
            const MenuModel::Action action = *entry.action;
            button->setObjectName(buttonName(action));
            connect(button, &QPushButton::clicked, this, [this, action] {
                if (m_handler) m_handler(action);
            });
            // The stretch stays last: the first button goes in at index 0, the second at 1, so
            // they keep the menu's order.
            buttons->insertWidget(buttons->count() - 1, button);
            ruled = false;
            break;
        }
        case MenuModel::Entry::Kind::separator:
            if (!ruled) lines->addWidget(rule(content));
            buttons = nullptr;
            ruled = true;
            break;
        }
    }
    m_panel->layout()->addWidget(content);
    m_content = content;
}

// Never asked: the primary presenter shows alerts. Without an answer, the last button
// cancels.
QCoro::Task<int> MenuPanelPresenter::alert(Alert alert) {
    // Three buttons give 2, the index of the last; an alert without buttons gives -1.
    co_return static_cast<int>(alert.buttons.size()) - 1;
}
