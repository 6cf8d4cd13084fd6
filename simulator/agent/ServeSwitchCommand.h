#pragma once

#include <QString>

// `agent active`, `agent pause`, `agent resume`: the console's serve switch for this machine,
// asked with the session's API key.
class ServeSwitchCommand {
public:
    static int active();
    // state is "paused" or "serving".
    static int set(const QString& state);
};
