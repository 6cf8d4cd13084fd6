#pragma once

#include "core/menubar/StatusPresenter.h"

#include <functional>
#include <map>
#include <memory>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

// The status menu as a system-tray icon with its context menu. Windows are opened by the
// openers the application registers; each builds its window on first use and presents it
// through window activation.
class TrayPresenter : public QObject, public StatusPresenter {
    Q_OBJECT
public:
    using WindowOpener = std::function<void()>;

    explicit TrayPresenter(QObject* parent = nullptr);
    ~TrayPresenter() override;

    void setWindowOpener(AppWindow window, WindowOpener opener);

    void setActionHandler(ActionHandler handler) override { m_handler = std::move(handler); }
    void showIcon(IconState state, bool phase) override;
    void showMenu(const MenuModel& menu) override;
    QCoro::Task<int> alert(Alert alert) override;
    void activate() override;
    void openUrl(const QUrl& url) override;
    void showWindow(AppWindow window) override;
    void terminate() override;

    QSystemTrayIcon& trayIcon() { return m_tray; }
    QMenu* menu() const { return m_menu; }
    // The alert on screen, if any.
    QMessageBox* currentAlert() const { return m_alert; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void replaceMenu(QMenu* menu);
    void renderIcon();

    QSystemTrayIcon m_tray;
    // The icon last asked for, redrawn in a new ink when the theme changes.
    std::optional<std::pair<IconState, bool>> m_icon;
    bool m_redrawQueued = false;
    QPointer<QMenu> m_menu;
    std::optional<MenuModel> m_model;
    ActionHandler m_handler;
    std::map<AppWindow, WindowOpener> m_openers;
    QPointer<QMessageBox> m_alert;
};
