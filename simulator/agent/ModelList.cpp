/*
 * Reads and writes the list of model names as a JSON object with one array of strings, keeping a
 * missing file distinct from an unreadable one.
 */
#include "ModelList.h"

#include "AgentHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString modelsKey = QStringLiteral("models");
}

QString ModelList::path() {
    return AgentHome::file(QStringLiteral("models.json"));
}

std::optional<QStringList> ModelList::load() {
    QFile file(path());
    if (!file.exists()) return QStringList();
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue list = document.object().value(modelsKey);
    if (!document.isObject() || !list.isArray()) return std::nullopt;
    QStringList models;
    for (const QJsonValue& entry : list.toArray()) {
        // One entry that is not a string rejects the whole list. Skipping it would let the next
        // save silently drop it from the file.
        if (!entry.isString()) return std::nullopt;
        models.append(entry.toString());
    }
    return models;
}

bool ModelList::save(const QStringList& models) {
    const QJsonObject object{{modelsKey, QJsonArray::fromStringList(models)}};
    return AgentHome::writeAtomically(path(),
                                      QJsonDocument(object).toJson(QJsonDocument::Indented));
}
