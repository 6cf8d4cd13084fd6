#pragma once

#include "platform/ServiceManager.h"
#include "platform/ToolRunner.h"

#include <QStringList>

// The service as a systemd user unit. The unit file comes from the installer; its existence
// under the user's systemd folder selects service mode. The environment entries live in a
// drop-in that only the application writes. Every systemctl run is awaited with a timeout and
// its exit status ignored; serving means systemctl reports the unit active.
//
// systemctl rather than systemd's D-Bus interface: the same commands an owner types, one
// code path with the launchd backend, and testable with a stand-in where no user manager runs.
class SystemdServiceManager final : public ServiceManager {
public:
    static inline const QString unitName = QStringLiteral("dev.tarnix.provider.service");

    explicit SystemdServiceManager(std::chrono::milliseconds toolTimeout = defaultToolTimeout)
        : m_toolTimeout(toolTimeout) {}

    // $XDG_CONFIG_HOME/systemd/user/dev.tarnix.provider.service
    static QString unitPath();
    // The application's drop-in beside the unit.
    static QString dropInPath();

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
    // Runs the steps in order, each also after one that failed; true when all completed.
    static QCoro::Task<bool> systemctlSteps(QList<QStringList> steps,
                                            std::chrono::milliseconds timeout);
    static QCoro::Task<ToolRunner::Result> systemctl(QStringList arguments,
                                                     std::chrono::milliseconds timeout,
                                                     const QObject* owner = nullptr);

    std::chrono::milliseconds m_toolTimeout;
};
