/*
 * Turns request text into an object whose fields are read with a type check. Readers return
 * nothing both for an absent optional field and for a bad one; only the bad one, or a missing
 * required one, sets the error. A caller can thus read several fields in a row and check ok() once
 * afterwards.
 */
#include "JsonBody.h"

#include <cmath>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Larger magnitudes lose whole-number precision in a JSON double.
constexpr double maxExactInteger = 9007199254740992.0;

} // namespace

// A failed parse leaves the object empty. Required fields read later are then missing too, but
// fail() keeps this first message.
JsonBody JsonBody::parse(const std::string& text) {
    JsonBody body;
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(text), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        body.fail(QStringLiteral("the body must be a JSON object"));
        return body;
    }
    body.m_object = document.object();
    return body;
}

void JsonBody::fail(const QString& error) {
    if (m_error.isEmpty()) m_error = error;
}

// An explicit null counts as absent, so {"note": null} reads like {}.
bool JsonBody::has(const char* key) const {
    const QJsonValue value = m_object.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

bool JsonBody::present(const char* key, bool required) {
    if (has(key)) return true;
    if (required) fail(QStringLiteral("%1 is required").arg(QLatin1String(key)));
    return false;
}

// An empty string is a valid value, even for a required field.
std::optional<QString> JsonBody::text(const char* key, bool required) {
    if (!present(key, required)) return std::nullopt;
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isString()) {
        fail(QStringLiteral("%1 must be a string").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return value.toString();
}

std::optional<qint64> JsonBody::integer(const char* key, bool required) {
    if (!present(key, required)) return std::nullopt;
    const QJsonValue value = m_object.value(QLatin1String(key));
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || std::fabs(number) > maxExactInteger) {
        fail(QStringLiteral("%1 must be a whole number").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return qint64(number);
}

std::optional<bool> JsonBody::boolean(const char* key, bool required) {
    if (!present(key, required)) return std::nullopt;
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isBool()) {
        fail(QStringLiteral("%1 must be true or false").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return value.toBool();
}
