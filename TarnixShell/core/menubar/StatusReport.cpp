#include "core/menubar/StatusReport.h"

#include "core/account/AppState.h"
#include "core/account/SessionStore.h"
#include "core/base/HourLabel.h"
#include "core/base/Text.h"
#include "core/menubar/ServingActivity.h"
#include "core/menubar/ServingStatus.h"
#include "core/models/ModelManager.h"
#include "core/supervision/AgentLogTail.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>

namespace {

namespace Reason {
const QString signedOut = QStringLiteral("Not signed in");
const QString paused = QStringLiteral("Stopped from the console");
const QString held = QStringLiteral("Paused — %1 (resumes %2)");
const QString provisioning = QStringLiteral("Provisioning a model");
const QString downloading = QStringLiteral("Provisioning a model (%1 MB downloaded)");
const QString provisionFailed = QStringLiteral("Provisioning failed");
const QString idle = QStringLiteral("Idle until %1 (scheduled)");
const QString crashing = QStringLiteral("The agent keeps crashing (%1×)");
const QString badStanding = QStringLiteral("Not receiving jobs — this machine stopped responding");
const QString serving = QStringLiteral("Serving and earning credits");
const QString shellNotRunning = QStringLiteral("Tarnix Shell is not running");
const QString notServing = QStringLiteral("Not serving");
} // namespace Reason

constexpr double bytesPerMegabyte = 1048576.0;

namespace Field {
const QString instanceRunning = QStringLiteral("instanceRunning");
const QString signedIn = QStringLiteral("signedIn");
const QString handle = QStringLiteral("handle");
const QString did = QStringLiteral("did");
const QString serving = QStringLiteral("serving");
const QString state = QStringLiteral("state");
const QString reason = QStringLiteral("reason");
const QString agentRunning = QStringLiteral("agentRunning");
const QString crashLoopCount = QStringLiteral("crashLoopCount");
const QString lastAgentError = QStringLiteral("lastAgentError");
const QString earnings24h = QStringLiteral("earnings24h");
const QString balance = QStringLiteral("balance");
const QString models = QStringLiteral("models");
const QString appVersion = QStringLiteral("appVersion");
const QString agentVersion = QStringLiteral("agentVersion");
} // namespace Field

// Outside text (a handle, the agent's words) may hold anything; the document stays one that
// every strict reader takes.
QJsonValue jsonText(const QString& text) {
    return Text::wellFormed(text);
}

QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? jsonText(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalNumber(const std::optional<qint64>& number) {
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> textField(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<qint64> numberField(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<qint64>(number))) return std::nullopt;
    return static_cast<qint64>(number);
}

// The state and its reason, by the first matching rule.
std::pair<QString, QString> decide(const StatusReport::Inputs& in, const Settings& settings,
                                   const Clock& clock) {
    using State = StatusReport::State;
    if (!in.session) return {State::signedOut, Reason::signedOut};
    // The menu's own rules first; then what only a script is told.
    using Kind = ServingActivity::Kind;
    const ServingActivity activity =
        ServingActivity::current(in.agentRunning, in.hold, settings, clock);
    switch (activity.kind()) {
    case Kind::paused:
        return {State::paused, Reason::paused};
    case Kind::pausedOnBattery:
    case Kind::pausedInUse:
        return {activity.hold == ServingHold::onBattery ? State::pausedOnBattery
                                                        : State::pausedInUse,
                Reason::held.arg(ServingActivity::holdReason(activity.hold),
                                 ServingActivity::holdRelease(activity.hold, settings))};
    case Kind::provisioning: {
        const quint64 bytes = activity.provision->bytesDownloaded;
        if (bytes == 0) return {State::provisioning, Reason::provisioning};
        const double mb = static_cast<double>(bytes) / bytesPerMegabyte;
        return {State::provisioning, Reason::downloading.arg(QString::asprintf("%.0f", mb))};
    }
    case Kind::provisionFailed: {
        const auto& message = activity.provision->message;
        return {State::provisionFailed, message ? Reason::provisionFailed + QStringLiteral(": ") +
                                                      ServingStatus::clip(*message, 200)
                                                : Reason::provisionFailed};
    }
    case Kind::idleBySchedule:
        return {State::idle, Reason::idle.arg(hourLabel(activity.schedule.start))};
    case Kind::serving:
    case Kind::notServing:
        break;
    }
    if (in.agentRunning && ServingStatus::isInBadStanding(clock)) {
        const auto detail =
            ServingStatus::friendlyBadStandingDetail(ServingStatus::badStandingReason());
        return {State::badStanding, detail ? Reason::badStanding + QStringLiteral(". ") + *detail
                                           : Reason::badStanding};
    }
    if (in.agentRunning) return {State::serving, Reason::serving};
    if (in.crashLoopCount > 0) return {State::crashing, Reason::crashing.arg(in.crashLoopCount)};
    if (!in.instanceRunning) return {State::shellNotRunning, Reason::shellNotRunning};
    return {State::notServing, Reason::notServing};
}

} // namespace

QStringList StatusReport::State::all() {
    return {signedOut, paused,   pausedOnBattery, pausedInUse, provisioning,    provisionFailed,
            idle,      crashing, badStanding,     serving,     shellNotRunning, notServing};
}

StatusReport StatusReport::build(const Inputs& in, const Settings& settings, const Clock& clock) {
    StatusReport report;
    report.instanceRunning = in.instanceRunning;
    if (in.session) {
        report.handle = in.session->handle;
        report.did = in.session->did;
    }
    std::tie(report.state, report.reason) = decide(in, settings, clock);
    report.serving = report.state == State::serving;
    report.agentRunning = in.agentRunning;
    report.crashLoopCount = in.crashLoopCount;
    report.lastAgentError = in.lastAgentError;
    report.earnings24h = in.earnings24h;
    report.balance = in.balance;
    report.models = in.models;
    report.appVersion = in.appVersion;
    report.agentVersion = in.agentVersion;
    return report;
}

StatusReport::Inputs StatusReport::liveInputs(const AppState& state, int crashLoopCount,
                                              QString appVersion) {
    Inputs in;
    in.instanceRunning = true;
    in.session = state.session();
    in.agentRunning = state.serving();
    in.hold = state.servingHold();
    in.crashLoopCount = crashLoopCount;
    if (crashLoopCount > 0) in.lastAgentError = AgentLogTail::lastErrorLine();
    in.earnings24h = state.creditsLast24h();
    in.balance = state.balanceCredits();
    in.models = ModelManager::storedModels();
    in.appVersion = std::move(appVersion);
    in.agentVersion = state.agentVersion();
    return in;
}

StatusReport::Inputs StatusReport::fileInputs(bool serviceRunning, const Settings& settings,
                                              QString appVersion) {
    Inputs in;
    in.session = SessionStore::load();
    in.agentRunning = serviceRunning;
    in.earnings24h = settings.store().wholeNumber(Settings::Key::cachedCredits24h);
    in.balance = settings.store().wholeNumber(Settings::Key::cachedBalanceCredits);
    in.models = ModelManager::storedModels();
    in.appVersion = std::move(appVersion);
    in.agentVersion = settings.store().text(Settings::Key::cachedAgentVersion);
    return in;
}

QJsonObject StatusReport::toJson() const {
    QJsonObject json;
    json.insert(Field::instanceRunning, instanceRunning);
    json.insert(Field::signedIn, handle.has_value());
    json.insert(Field::handle, optionalText(handle));
    json.insert(Field::did, optionalText(did));
    json.insert(Field::serving, serving);
    json.insert(Field::state, jsonText(state));
    json.insert(Field::reason, jsonText(reason));
    json.insert(Field::agentRunning, agentRunning);
    json.insert(Field::crashLoopCount, crashLoopCount);
    json.insert(Field::lastAgentError, optionalText(lastAgentError));
    json.insert(Field::earnings24h, optionalNumber(earnings24h));
    json.insert(Field::balance, optionalNumber(balance));
    QJsonArray modelList;
    for (const QString& model : models)
        modelList.append(jsonText(model));
    json.insert(Field::models, modelList);
    json.insert(Field::appVersion, jsonText(appVersion));
    json.insert(Field::agentVersion, optionalText(agentVersion));
    return json;
}

std::optional<StatusReport> StatusReport::fromJson(const QJsonObject& json) {
    const QJsonValue servingValue = json.value(Field::serving);
    const auto stateValue = textField(json, Field::state);
    if (!servingValue.isBool() || !stateValue) return std::nullopt;
    StatusReport report;
    report.instanceRunning = json.value(Field::instanceRunning).toBool();
    report.handle = textField(json, Field::handle);
    report.did = textField(json, Field::did);
    report.serving = servingValue.toBool();
    report.state = *stateValue;
    report.reason = textField(json, Field::reason).value_or(QString());
    report.agentRunning = json.value(Field::agentRunning).toBool();
    report.crashLoopCount = static_cast<int>(numberField(json, Field::crashLoopCount).value_or(0));
    report.lastAgentError = textField(json, Field::lastAgentError);
    report.earnings24h = numberField(json, Field::earnings24h);
    report.balance = numberField(json, Field::balance);
    for (const QJsonValue& model : json.value(Field::models).toArray())
        if (model.isString()) report.models.append(model.toString());
    report.appVersion = textField(json, Field::appVersion).value_or(QString());
    report.agentVersion = textField(json, Field::agentVersion);
    return report;
}

QString StatusReport::toText() const {
    const auto text = [](const char* source) {
        return QCoreApplication::translate("StatusReport", source);
    };
    const QString unknown = text(QT_TRANSLATE_NOOP("StatusReport", "unknown"));
    QStringList lines;
    // One field per line: a value's control characters and line breaks show as symbols, so no
    // handle or agent message can start a line of its own or reach the terminal.
    const auto add = [&lines, &text](const char* label, const QString& value) {
        lines.append(QStringLiteral("%1 %2").arg(text(label), -16).arg(Text::printable(value)));
    };
    add(QT_TRANSLATE_NOOP("StatusReport", "Signed in as:"),
        handle ? *handle : text(QT_TRANSLATE_NOOP("StatusReport", "(not signed in)")));
    add(QT_TRANSLATE_NOOP("StatusReport", "Serving:"),
        (serving ? text(QT_TRANSLATE_NOOP("StatusReport", "yes — %1"))
                 : text(QT_TRANSLATE_NOOP("StatusReport", "no — %1")))
            .arg(reason));
    if (lastAgentError)
        add(QT_TRANSLATE_NOOP("StatusReport", "Last agent error:"), *lastAgentError);
    add(QT_TRANSLATE_NOOP("StatusReport", "Earnings (24h):"),
        earnings24h ? creditsDisplay(*earnings24h) : unknown);
    add(QT_TRANSLATE_NOOP("StatusReport", "Balance:"),
        balance ? creditsDisplay(*balance) : unknown);
    add(QT_TRANSLATE_NOOP("StatusReport", "Models:"),
        models.isEmpty() ? text(QT_TRANSLATE_NOOP("StatusReport", "(none)"))
                         : models.join(QStringLiteral(", ")));
    add(QT_TRANSLATE_NOOP("StatusReport", "App version:"), appVersion);
    add(QT_TRANSLATE_NOOP("StatusReport", "Agent version:"), agentVersion.value_or(unknown));
    if (!instanceRunning)
        add(QT_TRANSLATE_NOOP("StatusReport", "Tarnix Shell:"),
            text(QT_TRANSLATE_NOOP("StatusReport", "not running")));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
