#pragma once

#include "core/menubar/StatusPresenter.h"

#include <optional>

// Passes everything to one presenter at a time and can hand over to another mid-run: a tray
// that appears after launch takes over from the window or the terminal. The new presenter
// gets the action handler, the icon and the menu as last shown; an alert already open stays
// where it was opened.
class SwitchingPresenter final : public StatusPresenter {
public:
    explicit SwitchingPresenter(StatusPresenter& initial)
        : m_current(&initial) {}

    void switchTo(StatusPresenter& next);
    StatusPresenter& current() const { return *m_current; }

    void setActionHandler(ActionHandler handler) override;
    void showIcon(IconState state, bool phase) override;
    void showMenu(const MenuModel& menu) override;
    QCoro::Task<int> alert(Alert alert) override;
    void activate() override;
    void openUrl(const QUrl& url) override;
    void showWindow(AppWindow window) override;
    void terminate() override;

private:
    StatusPresenter* m_current;
    ActionHandler m_handler;
    std::optional<std::pair<IconState, bool>> m_icon;
    std::optional<MenuModel> m_menu;
};
