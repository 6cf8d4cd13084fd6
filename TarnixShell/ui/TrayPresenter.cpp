#include "ui/TrayPresenter.h"

#include "core/menubar/StatusIcon.h"
#include "ui/BrandMark.h"
#include "ui/FormStyle.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>

TrayPresenter::TrayPresenter(QObject* parent)
    : DesktopPresenter(parent) {
    m_tray.setToolTip(MenuModel().tooltip());
    // Panels follow the desktop's theme: a light theme turned dark needs a light mark.
    qApp->installEventFilter(this);
    // Panels without a menu button of their own open the menu on a plain click too.
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                if (r == QSystemTrayIcon::Trigger && m_menu) m_menu->popup(QCursor::pos());
            });
}

TrayPresenter::~TrayPresenter() {
    delete m_menu;
}

bool TrayPresenter::eventFilter(QObject* watched, QEvent* event) {
    // A theme change reaches every window and widget: one redraw after them all.
    const auto type = event->type();
    if ((type == QEvent::ApplicationPaletteChange || type == QEvent::ThemeChange) && m_icon &&
        !m_redrawQueued) {
        m_redrawQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_redrawQueued = false;
            renderIcon();
        });
    }
    return QObject::eventFilter(watched, event);
}

void TrayPresenter::showIcon(IconState state, bool phase) {
    m_icon = {state, phase};
    renderIcon();
    // Shown with its first icon: a tray entry without one is refused.
    if (!m_tray.isVisible()) m_tray.show();
}

// Setting the icon repaints it in the panel, or ships its pixmaps to a StatusNotifierItem
// host over D-Bus: only a frame that differs from the one shown is set.
void TrayPresenter::renderIcon() {
    const auto [state, phase] = *m_icon;
    const QIcon& frame = m_frames.icon(StatusIcon::forState(state, phase),
                                       BrandMark::panelInk(QGuiApplication::palette()));
    if (frame.cacheKey() == m_tray.icon().cacheKey()) return;
    m_tray.setIcon(frame);
}

void TrayPresenter::showMenu(const MenuModel& model) {
    // An identical menu is kept, so one the owner has open is not pulled from under them.
    if (m_model == model) return;
    m_model = model;
    m_tray.setToolTip(model.tooltip());
    // One menu for the icon's life, refilled in place: a panel reads it over D-Bus, and Qt frees
    // a replaced menu's D-Bus adaptor while calls already queued for it still use it.
    if (!m_menu) {
        m_menu = new QMenu;
        m_tray.setContextMenu(m_menu);
    }
    // The entry being chosen may be what brought this change: the old entries go later.
    for (QAction* old : m_menu->actions()) {
        m_menu->removeAction(old);
        old->deleteLater();
    }
    for (const MenuModel::Entry& entry : model.entries) {
        switch (entry.kind) {
        case MenuModel::Entry::Kind::info:
            m_menu->addAction(FormStyle::buttonTitle(entry.text))->setEnabled(false);
            break;
        case MenuModel::Entry::Kind::action: {
            const MenuModel::Action action = *entry.action;
            connect(m_menu->addAction(FormStyle::buttonTitle(entry.text)), &QAction::triggered,
                    this, [this, action] { handle(action); });
            break;
        }
        case MenuModel::Entry::Kind::separator:
            m_menu->addSeparator();
            break;
        }
    }
}
