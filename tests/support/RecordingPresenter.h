#pragma once

#include "core/menubar/StatusPresenter.h"

#include <deque>
#include <QList>
#include <QUrl>
#include <utility>

// A presenter that remembers everything the controller showed, answers alerts from a queue
// (the default button when the queue is empty) and lets a test choose menu items by their text.
class RecordingPresenter final : public StatusPresenter {
public:
    void setActionHandler(ActionHandler handler) override { m_handler = std::move(handler); }
    void showIcon(IconState state, bool phase) override { icons.append({state, phase}); }
    void showMenu(const MenuModel& menu) override { menus.append(menu); }
    QCoro::Task<int> alert(Alert alert) override;
    void activate() override { ++activations; }
    void openUrl(const QUrl& url) override { urls.append(url); }
    void showWindow(AppWindow window) override { windows.append(window); }
    void terminate() override { ++terminations; }

    // The text lines of the last menu shown.
    QStringList lastMenu() const { return menus.isEmpty() ? QStringList() : menus.last().lines(); }
    // Chooses the action item with this text in the last menu; false when there is none.
    bool choose(const QString& text);

    QList<std::pair<IconState, bool>> icons;
    QList<MenuModel> menus;
    QList<Alert> alerts;
    std::deque<int> alertAnswers;
    QList<QUrl> urls;
    QList<AppWindow> windows;
    int activations = 0;
    int terminations = 0;

private:
    ActionHandler m_handler;
};
