#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// ~/.tarnix/session.json: who this machine belongs to and the console credentials. The API key
// is a secret: the file is owner-only and the key is never logged or put in a bundle.
struct AgentSession {
    QString did;
    QString handle;
    QString apiKey;
    QString apiBase;

    static QString path();
    static std::optional<AgentSession> load();
    bool save() const;
    // The file's content with the key masked, or nothing when it cannot be masked safely.
    static std::optional<QByteArray> redacted(const QByteArray& content);
};
