#pragma once

#include <chrono>
#include <optional>
#include <QCoroTask>
#include <QString>

class QObject;

// The per-user service that runs the agent when the provider was installed as one: a systemd
// user unit on Linux, a launchd LaunchAgent on macOS. The application never creates or
// deletes the service definition; it only tests for it, starts and stops it, and keeps string
// entries of its environment. Every call looks at the disk afresh, so installing or removing
// the service switches the application's mode without any other step.
//
// Every tool run is asynchronous and bounded by the tool timeout, so a hung service manager
// never stalls the event loop. The operations answer true when each of their tool runs
// exited by itself (exit statuses are not looked at) and each file edit was written.
class ServiceManager {
public:
    static inline const QString label = QStringLiteral("dev.tarnix.provider");
    static constexpr std::chrono::milliseconds defaultToolTimeout{30000};

    virtual ~ServiceManager() = default;

    // The service definition exists.
    virtual bool installed() const = 0;
    // The service manager reports the service running; none when it could not be asked. With
    // an owner, the query is dropped (none) when the owner is destroyed first.
    virtual QCoro::Task<std::optional<bool>> serving(const QObject* owner = nullptr) const = 0;
    // Enable, load and (re)start.
    virtual QCoro::Task<bool> start() const = 0;
    // Unload; the service stays enabled, so it starts again at the next login.
    virtual QCoro::Task<bool> stop() const = 0;
    // Unload, load, enable, restart: picks up the current environment entries.
    virtual QCoro::Task<bool> bounce() const = 0;
    // Upsert: afterwards the service gets exactly this value for the key.
    virtual QCoro::Task<bool> setEnvironment(QString key, QString value) const = 0;
    // Afterwards the service gets no value for the key, also one its definition sets itself.
    virtual QCoro::Task<bool> removeEnvironment(QString key) const = 0;

    // The backend of the platform the application runs on.
    static const ServiceManager& platform();
};
