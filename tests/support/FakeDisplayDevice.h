#pragma once

#include <QObject>

// UPower's display device (the battery as a whole), served beside FakeUPower.
class FakeDisplayDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(double Percentage MEMBER percentage)
    Q_PROPERTY(bool IsPresent MEMBER present)
public:
    double percentage = 50;
    bool present = true;
};
