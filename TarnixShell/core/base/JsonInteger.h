#pragma once

#include <optional>
#include <QJsonValue>

// Reading whole numbers out of JSON: settings, console answers and stored schedules all accept
// a number without a fraction that fits a signed 64-bit integer, and nothing else. This is
// QJsonValue::toInteger, except that a missing or unfit value is told apart from a stored one
// (a setting that is absent takes its own default, which need not be 0).
class JsonInteger {
public:
    static std::optional<qint64> read(const QJsonValue& value);
};
