#pragma once

#include <QString>

// The per-user service that runs the agent when the provider was installed as one: a systemd
// user unit on Linux, a launchd LaunchAgent on macOS. The application never creates or
// deletes the service definition; it only tests for it, starts and stops it, and keeps string
// entries of its environment. Every call looks at the disk afresh, so installing or removing
// the service switches the application's mode without any other step.
class ServiceManager {
public:
    static inline const QString label = QStringLiteral("dev.tarnix.provider");

    virtual ~ServiceManager() = default;

    // The service definition exists.
    virtual bool installed() const = 0;
    // The service manager reports the service running.
    virtual bool serving() const = 0;
    // Enable, load and (re)start.
    virtual void start() const = 0;
    // Unload; the service stays enabled, so it starts again at the next login.
    virtual void stop() const = 0;
    // Unload, load, enable, restart: picks up the current environment entries.
    virtual void bounce() const = 0;
    // Upsert: afterwards exactly one entry for the key holds the value.
    virtual void setEnvironment(const QString& key, const QString& value) const = 0;
    // Removing an absent entry is harmless.
    virtual void removeEnvironment(const QString& key) const = 0;

    // The backend of the platform the application runs on.
    static const ServiceManager& platform();
};
