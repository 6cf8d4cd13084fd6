#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <QObject>
#include <QStringList>

class QDBusConnection;
class QDBusServiceWatcher;
class QTimer;

struct TrayAvailabilityPolicy {
    // How often an X display is asked whether a tray has docked; one round trip each.
    std::chrono::milliseconds xembedPoll{2000};
    // Whether an XEmbed tray counts: only Qt's xcb platform can dock into one.
    bool xembed = true;
    // How long a StatusNotifierItem watcher has to list a new item before it counts as shown
    // by nobody.
    std::chrono::milliseconds itemListedWithin{4000};
};

// Whether a tray host is there to show an icon: a StatusNotifierItem watcher on the session
// bus with a host registered (a watcher alone, as KDE's kded runs without a panel, shows
// nothing, and Qt then docks into XEmbed instead), or an XEmbed tray owning the X selection
// _NET_SYSTEM_TRAY_S<screen>. Asked without
// Qt's own tray code, which keeps its first answer about the D-Bus tray for the whole run:
// asking it before a panel starts would keep the icon away from that panel.
class TrayAvailability : public QObject {
    Q_OBJECT
public:
    // On the session bus and the display named by DISPLAY.
    explicit TrayAvailability(TrayAvailabilityPolicy policy = {}, QObject* parent = nullptr);
    TrayAvailability(const QDBusConnection& bus, TrayAvailabilityPolicy policy,
                     QObject* parent = nullptr);
    ~TrayAvailability() override;

    bool available() const { return m_statusNotifierHost || m_xembedTray; }
    bool statusNotifierHost() const { return m_statusNotifierHost; }
    bool xembedTray() const { return m_xembedTray; }

    // Once the policy's wait has passed after an item was registered: whether the watcher
    // lists an item of this process, so that some panel shows it. Without a watcher, false.
    void checkItemListed(std::function<void(bool)> done);

signals:
    // Once, when a tray host first appears; watching stops then.
    void appeared();

private slots:
    void askHostRegistered();

private:
    void setStatusNotifierHost(bool present);
    void matchOwnItem(const QStringList& entries, std::function<void(bool)> done);
    void pollXEmbed();
    void stopWatching();

    TrayAvailabilityPolicy m_policy;
    std::unique_ptr<QDBusConnection> m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_poll = nullptr;
    struct X;
    std::unique_ptr<X> m_x;
    bool m_statusNotifierHost = false;
    bool m_xembedTray = false;
};
