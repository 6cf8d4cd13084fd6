#include "core/menubar/StatusReport.h"

#include "core/account/AppState.h"
#include "core/account/SessionStore.h"
#include "core/base/Text.h"
#include "core/menubar/ServingStatus.h"
#include "core/models/ModelManager.h"
#include "core/supervision/AgentLogTail.h"
#include "platform/Translations.h"

#include <algorithm>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>

namespace {

constexpr qsizetype minimumLabelWidth = 17;

namespace Field {
const QString instanceRunning = QStringLiteral("instanceRunning");
const QString signedIn = QStringLiteral("signedIn");
const QString handle = QStringLiteral("handle");
const QString did = QStringLiteral("did");
const QString serving = QStringLiteral("serving");
const QString state = QStringLiteral("state");
const QString pausedBy = QStringLiteral("pausedBy");
const QString reason = QStringLiteral("reason");
const QString reasonText = QStringLiteral("reasonText");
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

// A missing key, null and a value of another type all give nothing.
std::optional<QString> textField(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<qint64> numberField(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // Cutting a fraction changes the value, so 12.5 becomes 12, differs and is refused, while 12.0
    // passes.
    if (number != static_cast<double>(static_cast<qint64>(number))) return std::nullopt;
    return static_cast<qint64>(number);
}

// The state's words, with the detail only a script is told.
QString reasonFor(const MachineState& machine) {
    using Kind = MachineState::Kind;
    const MachineState::Inputs& in = machine.inputs;
    if (machine.kind == Kind::badStanding) {
        if (const auto detail = ServingStatus::friendlyBadStandingDetail(in.badStandingReason))
            return QCoreApplication::translate("StatusReport", "%1. %2")
                .arg(machine.detail(), *detail);
    }
    if (machine.kind == Kind::provisionFailed && in.provision->message)
        return QCoreApplication::translate("StatusReport", "%1: %2")
            .arg(machine.detail(), ServingStatus::clip(*in.provision->message, 200));
    return machine.detail();
}

} // namespace

StatusReport StatusReport::build(const Inputs& in) {
    StatusReport report;
    report.instanceRunning = in.instanceRunning;
    if (in.session) {
        report.handle = in.session->handle;
        report.did = in.session->did;
    }
    report.state = in.machine.name();
    if (const auto by = in.machine.pausedBy()) report.pausedBy = MachineState::pausedByName(*by);
    report.reasonText = reasonFor(in.machine);
    {
        const Translations::EnglishScope english;
        // The hold's release was worded when the state was read: word it again, in English.
        MachineState machine = in.machine;
        if (machine.inputs.hold != ServingHold::none)
            machine.inputs.holdRelease = MachineState::holdRelease(machine.inputs.hold, Settings());
        report.reason = reasonFor(machine);
    }
    report.serving = in.machine.serving();
    report.agentRunning = in.machine.inputs.agentRunning;
    report.crashLoopCount = in.machine.inputs.crashLoopCount;
    report.lastAgentError = in.lastAgentError;
    report.earnings24h = in.earnings24h;
    report.balance = in.balance;
    report.models = in.models;
    report.appVersion = in.appVersion;
    report.agentVersion = in.agentVersion;
    return report;
}

StatusReport::Inputs StatusReport::liveInputs(const AppState& state, QString appVersion) {
    Inputs in;
    in.instanceRunning = true;
    in.session = state.session();
    in.machine = state.machineState();
    if (in.machine.inputs.crashLoopCount > 0) in.lastAgentError = AgentLogTail::lastErrorLine();
    in.earnings24h = state.creditsLast24h();
    in.balance = state.balanceCredits();
    in.models = ModelManager::storedModels();
    in.appVersion = std::move(appVersion);
    in.agentVersion = state.agentVersion();
    return in;
}

StatusReport::Inputs StatusReport::fileInputs(bool serviceRunning, const Settings& settings,
                                              const Clock& clock, QString appVersion) {
    Inputs in;
    in.session = SessionStore::load();
    MachineState::Inputs machine;
    machine.shellRunning = false;
    machine.signedIn = in.session.has_value();
    machine.agentRunning = serviceRunning;
    MachineState::read(machine, settings, clock);
    in.machine = MachineState::decide(machine);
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
    json.insert(Field::pausedBy, optionalText(pausedBy));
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

QJsonObject StatusReport::toAnswer() const {
    QJsonObject json = toJson();
    json.insert(Field::reasonText, jsonText(reasonText));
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
    report.pausedBy = textField(json, Field::pausedBy);
    report.reason = textField(json, Field::reason).value_or(QString());
    report.reasonText = textField(json, Field::reasonText).value_or(report.reason);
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
    QList<std::pair<QString, QString>> fields;
    const auto add = [&fields, &text](const char* label, const QString& value) {
        fields.append({text(label), value});
    };
    add(QT_TRANSLATE_NOOP("StatusReport", "Signed in as:"),
        handle ? *handle : text(QT_TRANSLATE_NOOP("StatusReport", "(not signed in)")));
    add(QT_TRANSLATE_NOOP("StatusReport", "Serving:"),
        (serving ? text(QT_TRANSLATE_NOOP("StatusReport", "yes — %1"))
                 : text(QT_TRANSLATE_NOOP("StatusReport", "no — %1")))
            .arg(reasonText));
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
    // The values start in one column, however long a language's labels are.
    qsizetype width = minimumLabelWidth;
    for (const auto& field : fields)
        width = std::max(width, field.first.size() + 1);
    QString out;
    // One field per line: a value's control characters and line breaks show as symbols, so no
    // handle or agent message can start a line of its own or reach the terminal.
    for (const auto& [label, value] : fields)
        out += label.leftJustified(width) + Text::printable(value) + QLatin1Char('\n');
    return out;
}
