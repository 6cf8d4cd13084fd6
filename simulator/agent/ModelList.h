#pragma once

#include <optional>
#include <QString>
#include <QStringList>

// The agent's own list of models (~/.tarnix/models.json), used when the application does not
// pass TARNIX_INFERENCE_MODELS.
class ModelList {
public:
    static QString path();
    // Empty when there is no file; nothing when the file exists but cannot be read as a list.
    static std::optional<QStringList> load();
    static bool save(const QStringList& models);
};
