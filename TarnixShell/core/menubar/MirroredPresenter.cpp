/*
 * Passes each call to the primary presenter first and repeats the handler, icon, menu and link
 * calls on the mirror. It holds both by reference, so they must outlive it.
 */
#include "core/menubar/MirroredPresenter.h"

// A menu the mirror writes can be chosen from too (a number typed beside the tray).
void MirroredPresenter::setActionHandler(ActionHandler handler) {
    // Copied here and moved in the next call; the other order would give this presenter a
    // moved-from handler.
    m_primary.setActionHandler(handler);
    m_mirror.setActionHandler(std::move(handler));
}

void MirroredPresenter::showIcon(IconState state, bool phase) {
    m_primary.showIcon(state, phase);
    m_mirror.showIcon(state, phase);
}

void MirroredPresenter::showMenu(const MenuModel& menu) {
    m_primary.showMenu(menu);
    m_mirror.showMenu(menu);
}

QCoro::Task<int> MirroredPresenter::alert(Alert alert) {
    return m_primary.alert(std::move(alert));
}

void MirroredPresenter::activate() {
    m_primary.activate();
}

void MirroredPresenter::openUrl(const QUrl& url) {
    m_primary.openUrl(url);
    m_mirror.openUrl(url);
}

void MirroredPresenter::showWindow(AppWindow window) {
    m_primary.showWindow(window);
}

void MirroredPresenter::terminate() {
    m_primary.terminate();
}
