/*
 * Forwards presenter calls to the inner one, or records them in the newest capture while one is
 * open. Alerts, links, activation and quitting depend on that; icon, menu and window calls pass
 * through either way.
 */
#include "core/control/CommandPresenter.h"

#include <algorithm>

std::shared_ptr<CommandPresenter::Capture> CommandPresenter::beginCapture(bool confirm) {
    auto capture = std::make_shared<Capture>();
    capture->confirm = confirm;
    m_captures.push_back(capture);
    return capture;
}

void CommandPresenter::endCapture(const std::shared_ptr<Capture>& capture) {
    // Matches by pointer, so captures may end in any order.
    m_captures.erase(std::remove(m_captures.begin(), m_captures.end(), capture), m_captures.end());
}

void CommandPresenter::setActionHandler(ActionHandler handler) {
    m_inner.setActionHandler(std::move(handler));
}

void CommandPresenter::showIcon(IconState state, bool phase) {
    m_inner.showIcon(state, phase);
}

void CommandPresenter::showMenu(const MenuModel& menu) {
    m_inner.showMenu(menu);
}

QCoro::Task<int> CommandPresenter::alert(Alert alert) {
    if (m_captures.empty()) co_return co_await m_inner.alert(std::move(alert));
    Capture& capture = *m_captures.back();
    // Answers with a button index. Of three buttons, an unconfirmed command picks 2 and a
    // confirmed one 0; without buttons, -1 is raised to 0 below. The count is read before the
    // alert is moved away.
    const int answer = capture.confirm ? 0 : static_cast<int>(alert.buttons.size()) - 1;
    capture.alerts.append(std::move(alert));
    co_return std::max(answer, 0);
}

void CommandPresenter::activate() {
    if (m_captures.empty()) m_inner.activate();
}

void CommandPresenter::openUrl(const QUrl& url) {
    if (m_captures.empty()) {
        m_inner.openUrl(url);
        return;
    }
    m_captures.back()->links.append(url);
}

void CommandPresenter::showWindow(AppWindow window) {
    m_inner.showWindow(window);
}

void CommandPresenter::terminate() {
    if (m_captures.empty()) {
        m_inner.terminate();
        return;
    }
    m_captures.back()->terminateRequested = true;
}
