#pragma once

#include <QString>

// A message for the owner outside the menu: the desktop's notification bubble.
struct DesktopNotice {
    enum class Urgency { low, normal, critical };
    QString summary;
    QString body;
    Urgency urgency = Urgency::normal;

    friend bool operator==(const DesktopNotice&, const DesktopNotice&) = default;
};

// Where notices go: the desktop's notification service, a recorder in tests.
class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    virtual void notify(const DesktopNotice& notice) = 0;
};
