#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// The signed-in identity as the agent leaves it in ~/.tarnix/session.json. apiKey is a
// credential: it goes only into the Authorization header of console requests and is never
// logged, shown or written anywhere by the application.
struct PersistedSession {
    QString did;
    QString handle;
    std::optional<QString> apiKey;
    std::optional<QString> apiBase;

    friend bool operator==(const PersistedSession&, const PersistedSession&) = default;

    // Strict: did and handle must be texts; apiKey and apiBase texts, null or absent; other
    // keys are ignored. Anything else decodes to nothing.
    static std::optional<PersistedSession> decode(const QByteArray& json);
};
