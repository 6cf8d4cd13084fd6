/*
 * Forwards presenter calls to whichever presenter is current and keeps the last handler, icon and
 * menu, so that switchTo can replay them to the next one. The presenters are only pointed to, so
 * the current one must outlive its use here.
 */
#include "core/menubar/SwitchingPresenter.h"

void SwitchingPresenter::switchTo(StatusPresenter& next) {
    if (&next == m_current) return;
    m_current = &next;
    if (m_handler) m_current->setActionHandler(m_handler);
    if (m_icon) m_current->showIcon(m_icon->first, m_icon->second);
    if (m_menu) m_current->showMenu(*m_menu);
}

void SwitchingPresenter::setActionHandler(ActionHandler handler) {
    // Stored as a copy before the original is moved on, since a later switchTo still needs it.
    m_handler = handler;
    m_current->setActionHandler(std::move(handler));
}

void SwitchingPresenter::showIcon(IconState state, bool phase) {
    m_icon = std::pair(state, phase);
    m_current->showIcon(state, phase);
}

void SwitchingPresenter::showMenu(const MenuModel& menu) {
    m_menu = menu;
    m_current->showMenu(menu);
}

QCoro::Task<int> SwitchingPresenter::alert(Alert alert) {
    return m_current->alert(std::move(alert));
}

void SwitchingPresenter::activate() {
    m_current->activate();
}

void SwitchingPresenter::openUrl(const QUrl& url) {
    m_current->openUrl(url);
}

void SwitchingPresenter::showWindow(AppWindow window) {
    m_current->showWindow(window);
}

void SwitchingPresenter::terminate() {
    m_current->terminate();
}
