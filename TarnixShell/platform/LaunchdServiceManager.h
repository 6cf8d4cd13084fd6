#pragma once

#include "platform/ServiceManager.h"
#include "platform/ToolRunner.h"

#include <QStringList>

// The service as a launchd LaunchAgent, driven by launchctl and edited with PlistBuddy, each
// run by absolute path and argument vector and awaited with a timeout. Exit statuses are
// ignored; only the serving query reads launchctl's output.
class LaunchdServiceManager final : public ServiceManager {
public:
    explicit LaunchdServiceManager(std::chrono::milliseconds toolTimeout = defaultToolTimeout)
        : m_toolTimeout(toolTimeout) {}

    // ~/Library/LaunchAgents/dev.tarnix.provider.plist
    static QString plistPath();
    // gui/<real user id>
    static QString domainTarget();
    // gui/<real user id>/dev.tarnix.provider
    static QString serviceTarget();
    // A value as PlistBuddy's command parser must see it to store exactly that string.
    static QString quoted(const QString& value);

    bool installed() const override;
    QCoro::Task<std::optional<bool>> serving(const QObject* owner = nullptr) const override;
    QCoro::Task<bool> start() const override;
    QCoro::Task<bool> stop() const override;
    QCoro::Task<bool> bounce() const override;
    QCoro::Task<bool> setEnvironment(QString key, QString value) const override;
    QCoro::Task<bool> removeEnvironment(QString key) const override;

private:
    static QCoro::Task<std::optional<bool>>
    servingQuery(QStringList arguments, std::chrono::milliseconds timeout, const QObject* owner);
    static QCoro::Task<ToolRunner::Result> runLaunchctl(QStringList arguments,
                                                        ToolRunner::Output output,
                                                        std::chrono::milliseconds timeout,
                                                        const QObject* owner = nullptr);
    // Runs the steps in order, each also after one that failed; true when all completed.
    static QCoro::Task<bool> launchctlSteps(QList<QStringList> steps, ToolRunner::Output output,
                                            std::chrono::milliseconds timeout);
    static QCoro::Task<bool> plistBuddy(QStringList commands, std::chrono::milliseconds timeout);

    std::chrono::milliseconds m_toolTimeout;
};
