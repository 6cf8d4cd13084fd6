/*
 * Drives a launchd user agent through two command-line tools: launchctl for its state and life
 * cycle, PlistBuddy for the environment in its plist. The methods build argument lists and hand
 * them to shared helpers that run the tools one after another without blocking. The helpers are
 * static, so a running task works on its own copies of the arguments and not on the manager.
 * launchd reads the plist when the service is bootstrapped, so an edited environment takes effect
 * only after a bootout and a new bootstrap, as in bounce.
 */
#include "platform/LaunchdServiceManager.h"

#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/ToolRunner.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <unistd.h>

namespace {

const QString environmentPrefix = QStringLiteral(":EnvironmentVariables:");
const QString runningState = QStringLiteral("state = running");
const QString printCommand = QStringLiteral("print");
const QString commandOption = QStringLiteral("-c");

std::optional<bool> servingAnswer(const ToolRunner::Result& run) {
    // A run that did not complete says nothing about the service, hence none and not false.
    if (!run.completed()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString output = decoder.decode(run.output);
    // Output that is not valid UTF-8 counts as not serving.
    return !decoder.hasError() && output.contains(runningState);
}

bool plainForPlistBuddy(const QString& value) {
    // An empty value has to be quoted, or the command would lose its argument.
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

// For user id 501 this is gui/501, and the service target is gui/501/ followed by the label.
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
        // Backslash and quote are escaped inside the quotes: a "b" becomes "a \"b\"", while a/b
        // never gets here and stays as it is.
        if (c == u'"' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u'"';
}

bool LaunchdServiceManager::installed() const {
    return QFileInfo::exists(plistPath());
}

QCoro::Task<std::optional<bool>> LaunchdServiceManager::serving(const QObject* owner) const {
    return servingQuery({printCommand, serviceTarget()}, m_toolTimeout, owner);
}

QCoro::Task<std::optional<bool>>
LaunchdServiceManager::servingQuery(QStringList arguments, std::chrono::milliseconds timeout,
                                    const QObject* owner) {
    co_return servingAnswer(
        co_await runLaunchctl(std::move(arguments), ToolRunner::Output::Merged, timeout, owner));
}

QCoro::Task<bool> LaunchdServiceManager::start() const {
    // The enable comes first, as launchd does not bootstrap a disabled service. A service already
    // loaded makes bootstrap fail, yet kickstart still runs, and its -k restarts an instance that
    // is running.
    return launchctlSteps({{QStringLiteral("enable"), serviceTarget()},
                           {QStringLiteral("bootstrap"), domainTarget(), plistPath()},
                           {QStringLiteral("kickstart"), QStringLiteral("-k"), serviceTarget()}},
                          ToolRunner::Output::Merged, m_toolTimeout);
}

QCoro::Task<bool> LaunchdServiceManager::stop() const {
    return launchctlSteps({{QStringLiteral("bootout"), serviceTarget()}},
                          ToolRunner::Output::Merged, m_toolTimeout);
}

QCoro::Task<bool> LaunchdServiceManager::bounce() const {
    // The bootout makes launchd drop the loaded definition, so the bootstrap reads the plist anew;
    // a service that was not loaded fails there without stopping the steps.
    return launchctlSteps({{QStringLiteral("bootout"), serviceTarget()},
                           {QStringLiteral("bootstrap"), domainTarget(), plistPath()},
                           {QStringLiteral("enable"), serviceTarget()},
                           {QStringLiteral("kickstart"), QStringLiteral("-k"), serviceTarget()}},
                          ToolRunner::Output::Discarded, m_toolTimeout);
}

QCoro::Task<bool> LaunchdServiceManager::setEnvironment(QString key, QString value) const {
    // Set changes an existing entry and Add creates a missing one, so one of the two normally
    // fails. For LANG and C the commands are Set :EnvironmentVariables:LANG C and Add
    // :EnvironmentVariables:LANG string C.
    return plistBuddy({QStringLiteral("Set ") + environmentPrefix + key + u' ' + quoted(value),
                       QStringLiteral("Add ") + environmentPrefix + key +
                           QStringLiteral(" string ") + quoted(value)},
                      m_toolTimeout);
}

QCoro::Task<bool> LaunchdServiceManager::removeEnvironment(QString key) const {
    return plistBuddy({QStringLiteral("Delete ") + environmentPrefix + key}, m_toolTimeout);
}

QCoro::Task<ToolRunner::Result>
LaunchdServiceManager::runLaunchctl(QStringList arguments, ToolRunner::Output output,
                                    std::chrono::milliseconds timeout, const QObject* owner) {
    ToolRunner::Result result =
        co_await ToolRunner::runAsync(Paths::tools().launchctl, arguments, output, timeout, owner);
    // An abandoned run returns before the checks below, so it leaves no log line here.
    if (result.abandoned) co_return result;
    // A launch failure is not logged when the output is discarded; a timeout is logged in either
    // case.
    if (!result.launched && output != ToolRunner::Output::Discarded)
        SystemLog::error("tarnix: launchctl %@ failed: %@", arguments.join(u' '), result.error);
    else if (result.timedOut)
        SystemLog::error("tarnix: launchctl %@ timed out after %.1fs; killed", arguments.join(u' '),
                         std::chrono::duration<double>(timeout).count());
    co_return result;
}

QCoro::Task<bool> LaunchdServiceManager::launchctlSteps(QList<QStringList> steps,
                                                        ToolRunner::Output output,
                                                        std::chrono::milliseconds timeout) {
    bool allCompleted = true;
    for (const QStringList& step : steps) {
        const ToolRunner::Result run = co_await runLaunchctl(step, output, timeout);
        // One incomplete run makes the whole result false, but the later steps still run.
        allCompleted = allCompleted && run.completed();
    }
    co_return allCompleted;
}

// Each command is one run, awaited before the next; a failing Set or Delete is expected.
QCoro::Task<bool> LaunchdServiceManager::plistBuddy(QStringList commands,
                                                    std::chrono::milliseconds timeout) {
    const QString tool = Paths::tools().plistBuddy;
    const QString plist = plistPath();
    bool allCompleted = true;
    for (const QString& command : commands) {
        QStringList arguments{commandOption, command, plist};
        const ToolRunner::Result run = co_await ToolRunner::runAsync(
            tool, std::move(arguments), ToolRunner::Output::Forwarded, timeout);
        allCompleted = allCompleted && run.completed();
    }
    co_return allCompleted;
}
