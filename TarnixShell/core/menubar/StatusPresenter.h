#pragma once

#include "core/menubar/IconState.h"
#include "core/menubar/MenuModel.h"

#include <functional>
#include <QCoreApplication>
#include <QCoroTask>
#include <QStringList>
#include <QUrl>

// A modal alert as the owner sees it. The result of showing one is the index of the button
// chosen. The button at `defaultButton` answers Return; the last button cancels (Escape, or no
// answer at all). A destructive choice names its cancel button as the default.
struct Alert {
    enum class Style { informational, warning, critical };
    Style style = Style::informational;
    QString message;
    QString informative;
    QStringList buttons{QCoreApplication::translate("Alert", "OK")};
    int defaultButton = 0;

    friend bool operator==(const Alert&, const Alert&) = default;
};

enum class AppWindow { main, welcome };

// Everything the menu-bar controller shows goes through here: the tray icon and menu on a
// desktop, standard output without one, a recorder in tests.
class StatusPresenter {
public:
    using ActionHandler = std::function<void(MenuModel::Action)>;

    virtual ~StatusPresenter() = default;

    // Where chosen menu actions go.
    virtual void setActionHandler(ActionHandler handler) = 0;
    virtual void showIcon(IconState state, bool phase) = 0;
    virtual void showMenu(const MenuModel& menu) = 0;
    virtual QCoro::Task<int> alert(Alert alert) = 0;
    // Brings the application to the front, ahead of other applications.
    virtual void activate() = 0;
    virtual void openUrl(const QUrl& url) = 0;
    virtual void showWindow(AppWindow window) = 0;
    // Asks the application to quit through its ordinary termination path.
    virtual void terminate() = 0;
};
