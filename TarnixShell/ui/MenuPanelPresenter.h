#pragma once

#include "core/menubar/StatusPresenter.h"

#include <optional>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The status menu inside the main window, for a desktop without a tray host: the menu's lines
// as labels and its actions as buttons, rendered from the same menu the tray would show, so
// the window never disagrees with it. It only shows and takes choices; alerts and windows are
// the primary presenter's (see MirroredPresenter).
class MenuPanelPresenter : public QObject, public StatusPresenter {
    Q_OBJECT
public:
    explicit MenuPanelPresenter(QObject* parent = nullptr);

    // The object name of an action's button: "menu." and the action's name.
    static QString buttonName(MenuModel::Action action);

    // Builds the panel, rendered with the latest menu; it belongs to the caller's window.
    QWidget* createPanel();
    QWidget* panel() const { return m_panel; }

    void setActionHandler(ActionHandler handler) override { m_handler = std::move(handler); }
    void showIcon(IconState, bool) override {}
    void showMenu(const MenuModel& menu) override;
    QCoro::Task<int> alert(Alert alert) override;
    void activate() override {}
    void openUrl(const QUrl&) override {}
    void showWindow(AppWindow) override {}
    void terminate() override {}

private:
    void render();

    ActionHandler m_handler;
    std::optional<MenuModel> m_menu;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_content;
};
