/*
 * Builds the serve configuration from the advisor argument and the environment. Bad hours and
 * schedules are logged and then replaced or left out, so a typing mistake does not stop the agent.
 * ServeCommand also uses the list parser for the agent's own model list.
 */
#include "ServeConfig.h"

#include "AgentLog.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int defaultServeStart = 22;
constexpr int defaultServeEnd = 8;

// Accepts only a JSON number that is whole and from 0 to 23: 7 passes, while 7.5 becomes 7,
// differs from the original and is refused, as is the string "7".
std::optional<int> hourValue(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    const int hour = static_cast<int>(number);
    if (hour != number || hour < 0 || hour > 23) return std::nullopt;
    return hour;
}

int hourVariable(const char* name, int fallback) {
    bool ok = false;
    const int hour = qEnvironmentVariable(name).trimmed().toInt(&ok);
    if (ok && hour >= 0 && hour <= 23) return hour;
    AgentLog::warn(QStringLiteral("%1=\"%2\" is not an hour from 0 to 23; using %3")
                       .arg(QString::fromLatin1(name), qEnvironmentVariable(name))
                       .arg(fallback));
    return fallback;
}

} // namespace

// Keeps the first appearance of each name in order: "a, b,,a" gives a and b. Empty text gives an
// empty list.
QStringList ServeConfig::parseModelList(const QString& text) {
    QStringList models;
    for (const QString& piece : text.split(u',')) {
        const QString name = piece.trimmed();
        if (!name.isEmpty() && !models.contains(name)) models.append(name);
    }
    return models;
}

std::map<QString, ServingWindow> ServeConfig::parseSchedules(const QByteArray& json) {
    std::map<QString, ServingWindow> schedules;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        AgentLog::warn(QStringLiteral("TARNIX_MODEL_SCHEDULES is not a JSON object; ignoring it"));
        return schedules;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonObject window = it.value().toObject();
        const auto start = hourValue(window.value(QStringLiteral("start")));
        const auto end = hourValue(window.value(QStringLiteral("end")));
        // An entry needs both hours. One that is left out puts no limit on its model, since
        // wantedModels treats a missing schedule as open all day.
        if (start && end)
            schedules[it.key()] = ServingWindow{*start, *end};
        else
            AgentLog::warn(QStringLiteral("ignoring the schedule of %1: it needs whole hours "
                                          "\"start\" and \"end\" from 0 to 23")
                               .arg(it.key()));
    }
    return schedules;
}

ServeConfig ServeConfig::fromEnvironment(const QString& advisor) {
    ServeConfig config;
    config.advisor = advisor;
    // Set but empty differs from unset: it gives an empty list, so nothing is served, whereas
    // unset falls back to the agent's own list.
    if (qEnvironmentVariableIsSet("TARNIX_INFERENCE_MODELS"))
        config.models = parseModelList(qEnvironmentVariable("TARNIX_INFERENCE_MODELS"));
    if (qEnvironmentVariableIsSet("TARNIX_MODEL_SCHEDULES"))
        config.schedules = parseSchedules(qgetenv("TARNIX_MODEL_SCHEDULES"));
    // Either variable alone creates a window, with the other end from its default: a start of 20
    // alone gives 20 to 8. With neither set there is no limit on hours.
    if (qEnvironmentVariableIsSet("TARNIX_SERVE_START") ||
        qEnvironmentVariableIsSet("TARNIX_SERVE_END")) {
        config.hours = ServingWindow{hourVariable("TARNIX_SERVE_START", defaultServeStart),
                                     hourVariable("TARNIX_SERVE_END", defaultServeEnd)};
    }
    config.machineLabel = qEnvironmentVariable("TARNIX_MACHINE_LABEL").trimmed();
    config.console = qEnvironmentVariable("TARNIX_CONSOLE");
    config.pythonVenv = qEnvironmentVariable("TARNIX_PYTHON_VENV");
    return config;
}
