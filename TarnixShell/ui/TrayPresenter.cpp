#include "ui/TrayPresenter.h"

#include "core/menubar/StatusIcon.h"
#include "ui/BrandMark.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

const QString tooltip = QStringLiteral("Tarnix");

// Panels show the tooltip on hover and StatusNotifierItem hosts read it as the item's status.
QString tooltipFor(IconState state) {
    switch (state) {
    case IconState::serving:
        return tooltip + QStringLiteral(" — serving");
    case IconState::alert:
        return tooltip + QStringLiteral(" — not receiving jobs");
    case IconState::attention:
        return tooltip + QStringLiteral(" — needs attention");
    case IconState::paused:
        return tooltip + QStringLiteral(" — stopped from the console");
    case IconState::plain:
        break;
    }
    return tooltip;
}

// Panels follow the desktop's theme; the theme's window text colour is the panel's.
QColor panelTextColour() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

} // namespace

TrayPresenter::TrayPresenter(QObject* parent)
    : DesktopPresenter(parent) {
    m_tray.setToolTip(tooltip);
    // Panels without a menu button of their own open the menu on a plain click too.
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                if (r == QSystemTrayIcon::Trigger && m_menu) m_menu->popup(QCursor::pos());
            });
}

TrayPresenter::~TrayPresenter() {
    delete m_menu;
}

void TrayPresenter::showIcon(IconState state, bool phase) {
    m_tray.setIcon(BrandMark::statusIcon(StatusIcon::forState(state, phase), panelTextColour()));
    m_tray.setToolTip(tooltipFor(state));
    // Shown with its first icon: a tray entry without one is refused.
    if (!m_tray.isVisible()) m_tray.show();
}

void TrayPresenter::showMenu(const MenuModel& model) {
    // An identical menu is kept, so one the owner has open is not pulled from under them.
    if (m_model == model) return;
    m_model = model;
    auto* menu = new QMenu;
    for (const MenuModel::Entry& entry : model.entries) {
        switch (entry.kind) {
        case MenuModel::Entry::Kind::info:
            menu->addAction(entry.text)->setEnabled(false);
            break;
        case MenuModel::Entry::Kind::action: {
            const MenuModel::Action action = *entry.action;
            connect(menu->addAction(entry.text), &QAction::triggered, this,
                    [this, action] { handle(action); });
            break;
        }
        case MenuModel::Entry::Kind::separator:
            menu->addSeparator();
            break;
        }
    }
    replaceMenu(menu);
}

void TrayPresenter::replaceMenu(QMenu* menu) {
    QMenu* old = m_menu;
    m_menu = menu;
    m_tray.setContextMenu(menu);
    if (!old) return;
    if (old->isVisible())
        connect(old, &QMenu::aboutToHide, old, &QObject::deleteLater);
    else
        old->deleteLater();
}
