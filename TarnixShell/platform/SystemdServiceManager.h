#pragma once

#include "platform/ServiceManager.h"

#include <QStringList>

// The service as a systemd user unit. The unit file comes from the installer; its existence
// under the user's systemd folder selects service mode. The environment entries live in a
// drop-in that only the application writes. Every systemctl run is waited for and its exit
// status ignored; serving means systemctl reports the unit active.
class SystemdServiceManager final : public ServiceManager {
public:
    static inline const QString unitName = QStringLiteral("dev.tarnix.provider.service");

    // $XDG_CONFIG_HOME/systemd/user/dev.tarnix.provider.service
    static QString unitPath();
    // The application's drop-in beside the unit.
    static QString dropInPath();

    bool installed() const override;
    bool serving() const override;
    void start() const override;
    void stop() const override;
    void bounce() const override;
    void setEnvironment(const QString& key, const QString& value) const override;
    void removeEnvironment(const QString& key) const override;

private:
    struct Run {
        bool launched = false;
        QByteArray output;
    };
    static Run systemctl(const QStringList& arguments);
};
