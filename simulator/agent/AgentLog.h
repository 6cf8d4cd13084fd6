#pragma once

#include <QString>

// Diagnostic lines on standard error (the application appends them to the agent's log).
// TARNIX_LOG chooses how much: "warn" or "error" keep only warnings, "off" silences it.
class AgentLog {
public:
    static void info(const QString& message);
    static void warn(const QString& message);

private:
    static void write(const char* level, const QString& message);
};
