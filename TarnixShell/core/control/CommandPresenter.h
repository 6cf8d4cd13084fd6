#pragma once

#include "core/menubar/StatusPresenter.h"

#include <memory>
#include <vector>

// Stands between the menu-bar controller and the screen. Outside a command everything passes
// through. While a command runs, the alerts its actions raise are its outcome: recorded, answered
// at once (the first button when the command confirmed, else the cancelling last one) and not
// shown, so a script never leaves a dialog waiting on a desktop; links are kept instead of
// opened, the application is not brought forward, and a quit waits until the command's answer
// has gone out.
class CommandPresenter final : public StatusPresenter {
public:
    struct Capture {
        bool confirm = false;
        QList<Alert> alerts;
        // Links the actions would have opened in the browser.
        QList<QUrl> links;
        bool terminateRequested = false;
    };

    explicit CommandPresenter(StatusPresenter& inner)
        : m_inner(inner) {}

    // Alerts go to the capture begun last until it ends.
    std::shared_ptr<Capture> beginCapture(bool confirm);
    void endCapture(const std::shared_ptr<Capture>& capture);
    // The quit a command's action asked for.
    void terminateNow() { m_inner.terminate(); }

    void setActionHandler(ActionHandler handler) override;
    void showIcon(IconState state, bool phase) override;
    void showMenu(const MenuModel& menu) override;
    QCoro::Task<int> alert(Alert alert) override;
    void activate() override;
    void openUrl(const QUrl& url) override;
    void showWindow(AppWindow window) override;
    void terminate() override;

private:
    StatusPresenter& m_inner;
    std::vector<std::shared_ptr<Capture>> m_captures;
};
