#include "platform/SystemdServiceManager.h"

#include "platform/Paths.h"
#include "platform/SystemdDropIn.h"
#include "platform/SystemLog.h"
#include "platform/ToolRunner.h"

#include <QFileInfo>

namespace {
const QString dropInName = QStringLiteral("tarnix-shell-environment.conf");
}

QString SystemdServiceManager::unitPath() {
    return Paths::configHome() + QStringLiteral("/systemd/user/") + unitName;
}

QString SystemdServiceManager::dropInPath() {
    return unitPath() + QStringLiteral(".d/") + dropInName;
}

bool SystemdServiceManager::installed() const {
    return QFileInfo::exists(unitPath());
}

bool SystemdServiceManager::serving() const {
    const Run run = systemctl({QStringLiteral("is-active"), unitName});
    return run.launched && run.output.trimmed() == "active";
}

void SystemdServiceManager::start() const {
    systemctl({QStringLiteral("enable"), unitName});
    systemctl({QStringLiteral("daemon-reload")});
    systemctl({QStringLiteral("restart"), unitName});
}

void SystemdServiceManager::stop() const {
    systemctl({QStringLiteral("stop"), unitName});
}

void SystemdServiceManager::bounce() const {
    systemctl({QStringLiteral("stop"), unitName});
    systemctl({QStringLiteral("daemon-reload")});
    systemctl({QStringLiteral("enable"), unitName});
    systemctl({QStringLiteral("restart"), unitName});
}

void SystemdServiceManager::setEnvironment(const QString& key, const QString& value) const {
    SystemdDropIn::Entries entries = SystemdDropIn::read(dropInPath());
    bool replaced = false;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->first != key) {
            ++it;
        } else if (!replaced) {
            it->second = value;
            replaced = true;
            ++it;
        } else {
            it = entries.erase(it);
        }
    }
    if (!replaced) entries.append({key, value});
    SystemdDropIn::write(dropInPath(), entries);
}

void SystemdServiceManager::removeEnvironment(const QString& key) const {
    SystemdDropIn::Entries entries = SystemdDropIn::read(dropInPath());
    if (entries.removeIf([&](const SystemdDropIn::Entry& entry) { return entry.first == key; }) > 0)
        SystemdDropIn::write(dropInPath(), entries);
}

SystemdServiceManager::Run SystemdServiceManager::systemctl(const QStringList& arguments) {
    const QStringList vector = QStringList{QStringLiteral("--user")} + arguments;
    const auto result =
        ToolRunner::run(Paths::tools().systemctl, vector, ToolRunner::Output::Merged);
    if (!result.launched) {
        SystemLog::log("tarnix: systemctl %@ failed: %@", vector.join(u' '), result.error);
        return {};
    }
    return {true, result.output};
}
