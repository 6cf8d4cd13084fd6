#include "core/account/PersistedSession.h"

#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Absent or null is none; a text is the value; any other type fails the whole record.
bool optionalText(const QJsonObject& object, const QString& key, std::optional<QString>& out) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return true;
    if (!value.isString()) return false;
    out = value.toString();
    return true;
}

// The key travels in a request header: a control character in it could end that header.
bool headerSafe(const std::optional<QString>& text) {
    return !text || std::none_of(text->begin(), text->end(),
                                 [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

std::optional<PersistedSession> PersistedSession::decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue did = object.value(QStringLiteral("did"));
    const QJsonValue handle = object.value(QStringLiteral("handle"));
    if (!did.isString() || !handle.isString()) return std::nullopt;

    PersistedSession session{did.toString(), handle.toString(), std::nullopt, std::nullopt};
    if (!optionalText(object, QStringLiteral("apiKey"), session.apiKey) ||
        !optionalText(object, QStringLiteral("apiBase"), session.apiBase) ||
        !headerSafe(session.apiKey))
        return std::nullopt;
    return session;
}
