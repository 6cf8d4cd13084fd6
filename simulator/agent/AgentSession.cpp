/*
 * Stores the pairing result as a JSON object and reads it back. Saving goes through AgentHome,
 * which replaces the file in one step. A separate path takes raw file content and masks the API
 * key, sharing the field name with load and save so that they cannot drift apart.
 */
#include "AgentSession.h"

#include "AgentHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString apiKeyField = QStringLiteral("apiKey");
}

QString AgentSession::path() {
    return AgentHome::file(QStringLiteral("session.json"));
}

std::optional<AgentSession> AgentSession::load() {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue did = object.value(QStringLiteral("did"));
    const QJsonValue handle = object.value(QStringLiteral("handle"));
    // Only did and handle are required; a missing apiKey or apiBase loads as an empty string.
    if (!did.isString() || !handle.isString()) return std::nullopt;
    return AgentSession{did.toString(), handle.toString(), object.value(apiKeyField).toString(),
                        object.value(QStringLiteral("apiBase")).toString()};
}

bool AgentSession::save() const {
    const QJsonObject object{{QStringLiteral("did"), did},
                             {QStringLiteral("handle"), handle},
                             {apiKeyField, apiKey},
                             {QStringLiteral("apiBase"), apiBase}};
    return AgentHome::writeAtomically(path(), QJsonDocument(object).toJson(QJsonDocument::Indented),
                                      0600);
}

std::optional<QByteArray> AgentSession::redacted(const QByteArray& content) {
    const QJsonDocument document = QJsonDocument::fromJson(content);
    // Content that does not parse could still hold the key as plain text, so nothing is returned
    // instead of the original bytes.
    if (!document.isObject()) return std::nullopt;
    QJsonObject object = document.object();
    if (object.contains(apiKeyField)) object.insert(apiKeyField, QStringLiteral("<redacted>"));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
