#include "ui/TrayPresenter.h"

#include "core/menubar/StatusIcon.h"
#include "platform/SystemLog.h"
#include "ui/BrandMark.h"
#include "ui/FormStyle.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString tooltip = QStringLiteral("Tarnix");

// Panels follow the desktop's theme; the theme's window text colour is the panel's.
QColor panelTextColour() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QMessageBox::Icon iconFor(Alert::Style style) {
    switch (style) {
    case Alert::Style::informational:
        return QMessageBox::Information;
    case Alert::Style::warning:
        return QMessageBox::Warning;
    case Alert::Style::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

TrayPresenter::TrayPresenter(QObject* parent)
    : QObject(parent) {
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

void TrayPresenter::setWindowOpener(AppWindow window, WindowOpener opener) {
    m_openers[window] = std::move(opener);
}

void TrayPresenter::showIcon(IconState state, bool phase) {
    m_tray.setIcon(BrandMark::statusIcon(StatusIcon::forState(state, phase), panelTextColour()));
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
            menu->addAction(FormStyle::buttonTitle(entry.text))->setEnabled(false);
            break;
        case MenuModel::Entry::Kind::action: {
            const MenuModel::Action action = *entry.action;
            connect(menu->addAction(FormStyle::buttonTitle(entry.text)), &QAction::triggered, this,
                    [this, action] {
                        if (m_handler) m_handler(action);
                    });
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

QCoro::Task<int> TrayPresenter::alert(Alert alert) {
    QMessageBox box(iconFor(alert.style), QString(), alert.message);
    box.setInformativeText(alert.informative);
    // Alerts carry agent output and server answers: shown as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QList<QPushButton*> buttons;
    for (const QString& text : alert.buttons)
        buttons.append(box.addButton(text, buttons.isEmpty() ? QMessageBox::AcceptRole
                                                             : QMessageBox::RejectRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(buttons.value(alert.defaultButton, buttons.first()));
        box.setEscapeButton(buttons.last());
    }
    m_alert = &box;
    box.show();
    box.raise();
    box.activateWindow();
    // Modal like the platform's alerts: the caller waits here until a button is chosen.
    box.exec();
    const auto chosen = buttons.indexOf(static_cast<QPushButton*>(box.clickedButton()));
    co_return chosen >= 0 ? static_cast<int>(chosen) : static_cast<int>(buttons.size()) - 1;
}

void TrayPresenter::activate() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<QMenu*>(window)) continue;
        window->raise();
        window->activateWindow();
    }
}

void TrayPresenter::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void TrayPresenter::showWindow(AppWindow which) {
    const auto opener = m_openers.find(which);
    if (opener == m_openers.end() || !opener->second) {
        SystemLog::log("tarnix: window %d is not available", static_cast<int>(which));
        return;
    }
    opener->second();
}

void TrayPresenter::terminate() {
    QCoreApplication::quit();
}
