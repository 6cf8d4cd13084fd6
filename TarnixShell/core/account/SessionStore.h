#pragma once

#include "core/account/PersistedSession.h"

// Reads and removes the session file. The application never writes it: the agent does when
// pairing succeeds. Any failure to read or decode means "no session", silently.
class SessionStore {
public:
    static std::optional<PersistedSession> load();
    // A session is a few hundred bytes; anything past this is not one.
    static constexpr qint64 maxFileBytes = 64 * 1024;
    static void clear();
};
