#pragma once

#include "ui/DesktopPresenter.h"
#include "ui/TrayIconFrames.h"

#include <chrono>
#include <optional>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

class QTimer;

struct TrayMenuPolicy {
    // A host that never says its menu closed still gets a change held for it after this.
    std::chrono::milliseconds longestHold{30000};
};

// The status menu as a system-tray icon with its context menu, beside the desktop side's
// alerts and windows. A plain click opens the main window on every host; the menu is the
// host's own on a right click.
class TrayPresenter : public DesktopPresenter {
    Q_OBJECT
public:
    // How the panel gets the icon: by name and pixmaps over D-Bus, or as a pixmap docked into
    // an XEmbed tray that paints whatever lies behind it.
    enum class Protocol { statusNotifier, xembed };

    // Where the icon set lies, and whether panels find it by name there: a theme folder outside
    // the desktop's data folders is named by a file's path instead (Qt's item has no
    // IconThemePath to point a panel at it).
    struct IconTheme {
        QString hicolor;
        bool onDataPath = false;
        // The installed copy's, or the build tree's.
        static IconTheme installed();
    };

    explicit TrayPresenter(QObject* parent = nullptr, TrayMenuPolicy policy = {},
                           Protocol protocol = Protocol::statusNotifier,
                           IconTheme theme = IconTheme::installed());
    ~TrayPresenter() override;

    // A menu text as the menu shows it: drawn by Qt, "&&" is one "&"; over D-Bus (dbusmenu)
    // "_" marks an access key ("__" is one "_"), and Qt turns the first "&" into that marker.
    static QString menuLabel(const QString& text, bool overDBus);

    void showIcon(IconState state, bool phase) override;
    void showMenu(const MenuModel& menu) override;

    QSystemTrayIcon& trayIcon() { return m_tray; }
    QMenu* menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void renderIcon();
    void rebuildMenu(const MenuModel& model);
    void relabelMenu(const MenuModel& model);
    QAction* makeAction(const MenuModel::Entry& entry);
    void menuOpening();
    void menuClosed();
    bool overDBus() const;

    QString iconName(IconState state, bool phase) const;

    Protocol m_protocol;
    IconTheme m_theme;
    QSystemTrayIcon m_tray;
    // What the tray was last given: the drawn frame and the name sent with it.
    std::optional<std::pair<qint64, QString>> m_shown;
    // The icon last asked for, redrawn in a new ink when the theme changes.
    std::optional<std::pair<IconState, bool>> m_icon;
    bool m_redrawQueued = false;
    TrayIconFrames m_frames;
    QPointer<QMenu> m_menu;
    // The menu as shown, and a change of its rows held while the owner has it open.
    std::optional<MenuModel> m_model;
    std::optional<MenuModel> m_held;
    bool m_menuOpen = false;
    QTimer* m_holdLimit;
};
