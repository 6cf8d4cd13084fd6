#pragma once

#include "platform/ServiceManager.h"

#include <QStringList>

// The service as a launchd LaunchAgent, driven by launchctl and edited with PlistBuddy, each
// run by absolute path and argument vector and waited for. Exit statuses are ignored; only the
// serving query reads launchctl's output.
class LaunchdServiceManager final : public ServiceManager {
public:
    // ~/Library/LaunchAgents/dev.tarnix.provider.plist
    static QString plistPath();
    // gui/<real user id>
    static QString domainTarget();
    // gui/<real user id>/dev.tarnix.provider
    static QString serviceTarget();
    // A value as PlistBuddy's command parser must see it to store exactly that string.
    static QString quoted(const QString& value);

    bool installed() const override;
    bool serving() const override;
    void start() const override;
    void stop() const override;
    void bounce() const override;
    void setEnvironment(const QString& key, const QString& value) const override;
    void removeEnvironment(const QString& key) const override;

private:
    struct Run {
        int status = -1;
        QString output;
    };
    static Run runLaunchctl(const QStringList& arguments);
    static void plistBuddy(const QString& command);
};
