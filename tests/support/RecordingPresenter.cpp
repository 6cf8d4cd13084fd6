/*
 * Plays the user's part for a test: alert() gives back the queued answers first in, first out, and
 * choose() passes a menu item's action to the controller's handler.
 */
#include "RecordingPresenter.h"

QCoro::Task<int> RecordingPresenter::alert(Alert alert) {
    alerts.append(alert);
    int answer = alert.defaultButton;
    if (!alertAnswers.empty()) {
        answer = alertAnswers.front();
        alertAnswers.pop_front();
    }
    co_return answer;
}

bool RecordingPresenter::choose(const QString& text) {
    if (menus.isEmpty() || !m_handler) return false;
    const auto action = menus.last().actionNamed(text);
    if (!action) return false;
    m_handler(*action);
    return true;
}
