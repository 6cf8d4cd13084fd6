#include "core/base/JsonInteger.h"

#include <cmath>
#include <QVariant>

std::optional<qint64> JsonInteger::read(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    // Integers parsed from text keep all 64 bits; a double would round the largest ones.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) return variant.toLongLong();
    const double number = value.toDouble();
    // 2^63 itself does not fit; every whole double below it does.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || std::trunc(number) != number || number < -limit ||
        number >= limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}
