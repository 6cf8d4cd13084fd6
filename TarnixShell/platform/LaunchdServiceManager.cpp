#include "platform/LaunchdServiceManager.h"

#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/ToolRunner.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <unistd.h>

namespace {

const QString environmentPrefix = QStringLiteral(":EnvironmentVariables:");

bool plainForPlistBuddy(const QString& value) {
    if (value.isEmpty()) return false;
    for (const QChar c : value) {
        const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.' ||
                          c == u',' || c == u'/' || c == u'+' || c == u'@' || c == u'=';
        if (!safe) return false;
    }
    return true;
}

} // namespace

QString LaunchdServiceManager::plistPath() {
    return Paths::home() + QStringLiteral("/Library/LaunchAgents/") + label +
           QStringLiteral(".plist");
}

QString LaunchdServiceManager::domainTarget() {
    return QStringLiteral("gui/") + QString::number(::getuid());
}

QString LaunchdServiceManager::serviceTarget() {
    return domainTarget() + u'/' + label;
}

QString LaunchdServiceManager::quoted(const QString& value) {
    if (plainForPlistBuddy(value)) return value;
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u'"';
}

bool LaunchdServiceManager::installed() const {
    return QFileInfo::exists(plistPath());
}

bool LaunchdServiceManager::serving() const {
    return runLaunchctl({QStringLiteral("print"), serviceTarget()})
        .output.contains(QStringLiteral("state = running"));
}

void LaunchdServiceManager::start() const {
    runLaunchctl({QStringLiteral("enable"), serviceTarget()});
    runLaunchctl({QStringLiteral("bootstrap"), domainTarget(), plistPath()});
    runLaunchctl({QStringLiteral("kickstart"), QStringLiteral("-k"), serviceTarget()});
}

void LaunchdServiceManager::stop() const {
    runLaunchctl({QStringLiteral("bootout"), serviceTarget()});
}

void LaunchdServiceManager::bounce() const {
    const QString tool = Paths::tools().launchctl;
    const QList<QStringList> steps = {
        {QStringLiteral("bootout"), serviceTarget()},
        {QStringLiteral("bootstrap"), domainTarget(), plistPath()},
        {QStringLiteral("enable"), serviceTarget()},
        {QStringLiteral("kickstart"), QStringLiteral("-k"), serviceTarget()},
    };
    for (const QStringList& step : steps)
        ToolRunner::run(tool, step, ToolRunner::Output::Discarded);
}

void LaunchdServiceManager::setEnvironment(const QString& key, const QString& value) const {
    plistBuddy(QStringLiteral("Set ") + environmentPrefix + key + u' ' + quoted(value));
    plistBuddy(QStringLiteral("Add ") + environmentPrefix + key + QStringLiteral(" string ") +
               quoted(value));
}

void LaunchdServiceManager::removeEnvironment(const QString& key) const {
    plistBuddy(QStringLiteral("Delete ") + environmentPrefix + key);
}

LaunchdServiceManager::Run LaunchdServiceManager::runLaunchctl(const QStringList& arguments) {
    const auto result =
        ToolRunner::run(Paths::tools().launchctl, arguments, ToolRunner::Output::Merged);
    if (!result.launched) {
        SystemLog::log("tarnix: launchctl %@ failed: %@", arguments.join(u' '), result.error);
        return {};
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString output = decoder.decode(result.output);
    return {result.status, decoder.hasError() ? QString() : output};
}

void LaunchdServiceManager::plistBuddy(const QString& command) {
    ToolRunner::run(Paths::tools().plistBuddy, {QStringLiteral("-c"), command, plistPath()},
                    ToolRunner::Output::Forwarded);
}
