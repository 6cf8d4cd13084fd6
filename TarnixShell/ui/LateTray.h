#pragma once

#include <functional>
#include <memory>
#include <QObject>

class StatusPresenter;
class SwitchingPresenter;
class TrayAvailability;
class TrayPresenter;

// A panel that starts after the application (at login, or restarted by the owner) gets the
// icon: when a tray host appears, the status menu moves from the window or the terminal to a
// tray icon made then, not earlier, so Qt picks the protocol of the host that is there.
class LateTray : public QObject {
    Q_OBJECT
public:
    // `setUp` prepares the new tray presenter (window openers) and answers what takes over:
    // the tray itself, or the tray mirrored with the window's menu.
    using SetUp = std::function<StatusPresenter&(TrayPresenter&)>;

    LateTray(TrayAvailability& availability, SwitchingPresenter& presenter, SetUp setUp,
             QObject* parent = nullptr);
    ~LateTray() override;

    // The tray presenter, once a tray host has appeared.
    TrayPresenter* tray() const { return m_tray.get(); }

signals:
    void movedToTray();

private:
    void moveToTray();

    TrayAvailability& m_availability;
    SwitchingPresenter& m_presenter;
    SetUp m_setUp;
    std::unique_ptr<TrayPresenter> m_tray;
};
