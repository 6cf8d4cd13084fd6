#pragma once

#include "platform/PowerReading.h"

#include <functional>
#include <memory>
#include <optional>
#include <QObject>

class QDBusConnection;

// The power state from UPower on the system bus: OnBattery of the daemon and the charge of
// its display device (the combined battery). refresh() asks again; updated() follows every
// answer. The daemon's change signal asks again at once, so unplugging is seen without
// waiting for the next refresh. No UPower: no reading, nothing logged. OnBattery of another
// type than a Boolean gives no reading; a charge of the wrong type or outside 0–100 % is
// unknown.
class UPowerMonitor : public QObject {
    Q_OBJECT
public:
    // On the system bus (DBUS_SYSTEM_BUS_ADDRESS, when set, names it), reached at the first
    // refresh: an owner who never switches a condition on never talks to it.
    explicit UPowerMonitor(QObject* parent = nullptr);
    explicit UPowerMonitor(const QDBusConnection& bus, QObject* parent = nullptr);
    ~UPowerMonitor() override;

    const std::optional<PowerReading>& reading() const { return m_reading; }
    // At most one question in flight; a refresh meanwhile is dropped.
    void refresh();

signals:
    void updated();

private slots:
    void propertiesChanged();

private:
    void finish(std::optional<PowerReading> reading);
    const QDBusConnection& bus();

    std::function<QDBusConnection()> m_connect;
    std::unique_ptr<QDBusConnection> m_bus;
    std::optional<PowerReading> m_reading;
    bool m_asking = false;
    bool m_askAgain = false;
};
