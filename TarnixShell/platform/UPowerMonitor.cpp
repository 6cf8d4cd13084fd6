/*
 * Reads the power state from UPower in two chained asynchronous questions, first the daemon's
 * OnBattery, then the display device's charge, and publishes the result through finish(). m_asking
 * keeps one chain running at a time. A change signal during a chain is remembered in m_askAgain
 * and starts another chain afterwards, whereas a plain refresh() is dropped.
 */
#include "platform/UPowerMonitor.h"

#include "platform/DBusCall.h"

#include <cmath>
#include <QDBusConnection>
#include <utility>

namespace {

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString daemonPath = QStringLiteral("/org/freedesktop/UPower");
const QString displayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString propertiesChangedSignal = QStringLiteral("PropertiesChanged");

// A present battery's charge in percent; a value of the wrong type or out of range leaves the
// charge unknown, which is never taken for an empty or a full battery.
std::optional<double> charge(const QVariant& present, const QVariant& level) {
    // A property that was not delivered is an invalid QVariant and fails this type check too.
    if (present.typeId() != QMetaType::Bool || !present.toBool()) return std::nullopt;
    if (level.typeId() != QMetaType::Double) return std::nullopt;
    const double percent = level.toDouble();
    // NaN compares false with both bounds, so the range test alone would let it through. Exactly 0
    // and 100 are accepted.
    if (!std::isfinite(percent) || percent < 0 || percent > 100) return std::nullopt;
    return percent;
}

} // namespace

UPowerMonitor::UPowerMonitor(QObject* parent)
    : QObject(parent)
    , m_connect([] { return QDBusConnection::systemBus(); }) {}

UPowerMonitor::UPowerMonitor(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_connect([bus] { return bus; }) {}

// Connects on first use and subscribes to both objects just that once. The subscription must exist
// before the first question, so that no change after the answer is missed.
const QDBusConnection& UPowerMonitor::bus() {
    if (m_bus) return *m_bus;
    m_bus = std::make_unique<QDBusConnection>(m_connect());
    if (m_bus->isConnected())
        for (const QString& path : {daemonPath, displayDevicePath})
            m_bus->connect(service, path, propertiesInterface, propertiesChangedSignal, this,
                           SLOT(propertiesChanged()));
    return *m_bus;
}

UPowerMonitor::~UPowerMonitor() = default;

void UPowerMonitor::propertiesChanged() {
    if (m_asking)
        m_askAgain = true;
    else
        refresh();
}

void UPowerMonitor::refresh() {
    if (m_asking) return;
    m_asking = true;
    DBusCall::getAll(
        bus(), service, daemonPath, service, this, [this](std::optional<QVariantMap> daemon) {
            const QVariant onBattery =
                daemon ? daemon->value(QStringLiteral("OnBattery")) : QVariant();
            if (onBattery.typeId() != QMetaType::Bool) {
                finish(std::nullopt);
                return;
            }
            // From here on a reading is certain: if the device question fails, OnBattery is still
            // reported, with the charge unknown.
            PowerReading reading{onBattery.toBool(), std::nullopt};
            DBusCall::getAll(
                bus(), service, displayDevicePath, deviceInterface, this,
                [this, reading](std::optional<QVariantMap> device) mutable {
                    const QVariant present =
                        device ? device->value(QStringLiteral("IsPresent")) : QVariant();
                    const QVariant level =
                        device ? device->value(QStringLiteral("Percentage")) : QVariant();
                    reading.percentage = charge(present, level);
                    finish(reading);
                });
        });
}

// m_asking is cleared before updated() so that a slot may call refresh(). If one does, the repeat
// below is dropped, as the chain just begun already covers the remembered change.
void UPowerMonitor::finish(std::optional<PowerReading> reading) {
    m_reading = reading;
    m_asking = false;
    emit updated();
    if (std::exchange(m_askAgain, false)) refresh();
}
