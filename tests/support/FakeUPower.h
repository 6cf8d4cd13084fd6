#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

// UPower's daemon object as the application reads it, served from the test's process on a
// private bus.
class FakeUPower : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery MEMBER onBattery)
public:
    bool onBattery = false;

    // Plugged in or out, announced as the daemon does: a change signal on the bus.
    void setOnBattery(bool value, const QDBusConnection& bus) {
        onBattery = value;
        QDBusMessage changed = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/UPower"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.freedesktop.UPower")
                << QVariantMap{{QStringLiteral("OnBattery"), value}} << QStringList();
        bus.send(changed);
    }
};
