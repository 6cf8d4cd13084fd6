#pragma once

#include "platform/NoticeSink.h"

#include <memory>
#include <QObject>

class QDBusConnection;

// Notices through org.freedesktop.Notifications. The call is asynchronous: a desktop without
// a notification server costs one log line, however many notices follow, until a notice gets
// through again.
class DesktopNotifier : public QObject, public NoticeSink {
    Q_OBJECT
public:
    // On the session bus.
    explicit DesktopNotifier(QObject* parent = nullptr);
    explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    void notify(const DesktopNotice& notice) override;

private:
    void noteFailure(const QString& why);

    std::unique_ptr<QDBusConnection> m_bus;
    bool m_failureLogged = false;
};
