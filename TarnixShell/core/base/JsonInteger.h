#pragma once

#include <optional>
#include <QJsonValue>
#include <QtGlobal>

// Reading whole numbers out of JSON: settings, console answers and stored schedules all accept
// a number without a fraction that fits a signed 64-bit integer, and nothing else.
class JsonInteger {
public:
    static std::optional<qint64> read(const QJsonValue& value);
};
