#pragma once

#include <QString>

// A message for the owner outside the menu: the desktop's notification bubble.
struct DesktopNotice {
    enum class Urgency { low, normal, critical };
    // What the notice is about, and so what a click on it opens: the serving status, or the
    // application itself (updates, uninstalling).
    enum class Subject { status, application };
    QString summary;
    // Plain text, often from outside (agent output, server answers): never markup.
    QString body;
    Urgency urgency = Urgency::normal;
    Subject subject = Subject::status;

    friend bool operator==(const DesktopNotice&, const DesktopNotice&) = default;
};

// Where notices go: the desktop's notification service, a recorder in tests.
class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    virtual void notify(const DesktopNotice& notice) = 0;
};
