#pragma once

#include "core/menubar/StatusPresenter.h"

#include <functional>
#include <map>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

// Alerts as modal message boxes, windows through the openers the application registers, links
// through the desktop's browser. Without a tray host it is the whole desktop side (the menu
// lives in the main window); the tray presenter adds the icon and its menu.
class DesktopPresenter : public QObject, public StatusPresenter {
    Q_OBJECT
public:
    using WindowOpener = std::function<void()>;

    explicit DesktopPresenter(QObject* parent = nullptr);

    void setWindowOpener(AppWindow window, WindowOpener opener);

    void setActionHandler(ActionHandler handler) override { m_handler = std::move(handler); }
    void showIcon(IconState, bool) override {}
    void showMenu(const MenuModel&) override {}
    QCoro::Task<int> alert(Alert alert) override;
    void activate() override;
    void openUrl(const QUrl& url) override;
    void showWindow(AppWindow window) override;
    void terminate() override;

    // The alert on screen, if any.
    QMessageBox* currentAlert() const { return m_alert; }

protected:
    void handle(MenuModel::Action action) const {
        if (m_handler) m_handler(action);
    }

private:
    ActionHandler m_handler;
    std::map<AppWindow, WindowOpener> m_openers;
    QPointer<QMessageBox> m_alert;
};
