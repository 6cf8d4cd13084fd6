#pragma once

#include "core/menubar/StatusPresenter.h"

// Shows everything on a primary presenter (the tray) and repeats what can be read without
// answering, the menu, the icon state and opened links, on a second one (the text form on
// standard output), so scripts and terminals can follow a tray application. Actions may be
// chosen on either; alerts and windows belong to the primary alone.
class MirroredPresenter final : public StatusPresenter {
public:
    MirroredPresenter(StatusPresenter& primary, StatusPresenter& mirror)
        : m_primary(primary)
        , m_mirror(mirror) {}

    void setActionHandler(ActionHandler handler) override;
    void showIcon(IconState state, bool phase) override;
    void showMenu(const MenuModel& menu) override;
    QCoro::Task<int> alert(Alert alert) override;
    void activate() override;
    void openUrl(const QUrl& url) override;
    void showWindow(AppWindow window) override;
    void terminate() override;

private:
    StatusPresenter& m_primary;
    StatusPresenter& m_mirror;
};
