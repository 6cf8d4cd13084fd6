#include "core/base/JsonInteger.h"

std::optional<qint64> JsonInteger::read(const QJsonValue& value) {
    // Qt says "no whole number" only by returning the fallback it was given: a value that comes
    // back under two different fallbacks was really there.
    const qint64 number = value.toInteger(0);
    if (number != 0 || value.toInteger(1) == 0) return number;
    return std::nullopt;
}
