#pragma once

#include "ServingWindow.h"

#include <map>
#include <optional>
#include <QString>
#include <QStringList>

// What `agent serve` is told through its arguments and TARNIX_* environment.
struct ServeConfig {
    QString advisor;
    // TARNIX_INFERENCE_MODELS when set; otherwise the agent serves its own model list.
    std::optional<QStringList> models;
    std::map<QString, ServingWindow> schedules;
    std::optional<ServingWindow> hours;
    QString machineLabel;
    QString console;
    QString pythonVenv;

    static ServeConfig fromEnvironment(const QString& advisor);
    static QStringList parseModelList(const QString& text);
    static std::map<QString, ServingWindow> parseSchedules(const QByteArray& json);
};
