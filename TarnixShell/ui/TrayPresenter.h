#pragma once

#include "ui/DesktopPresenter.h"
#include "ui/TrayIconFrames.h"

#include <optional>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

// The status menu as a system-tray icon with its context menu, beside the desktop side's
// alerts and windows.
class TrayPresenter : public DesktopPresenter {
    Q_OBJECT
public:
    explicit TrayPresenter(QObject* parent = nullptr);
    ~TrayPresenter() override;

    void showIcon(IconState state, bool phase) override;
    void showMenu(const MenuModel& menu) override;

    QSystemTrayIcon& trayIcon() { return m_tray; }
    QMenu* menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void renderIcon();

    QSystemTrayIcon m_tray;
    // The icon last asked for, redrawn in a new ink when the theme changes.
    std::optional<std::pair<IconState, bool>> m_icon;
    bool m_redrawQueued = false;
    TrayIconFrames m_frames;
    QPointer<QMenu> m_menu;
    std::optional<MenuModel> m_model;
};
