#pragma once

#include <chrono>
#include <optional>
#include <QCoroTask>
#include <QString>

// Takes the systemd user service off the machine at uninstall: stopped and disabled, its unit
// file and the application's drop-in deleted (a drop-in folder holding the owner's own files
// stays), the manager reloaded. systemctl runs asynchronously, each run bounded by the
// timeout; its failures are logged, since without a running user manager there is nothing to
// stop. Only files that cannot be deleted make the removal fail.
class SystemdServiceRemoval {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{30000};

    // The reason on failure.
    static QCoro::Task<std::optional<QString>>
    remove(std::chrono::milliseconds timeout = defaultTimeout);
};
