#pragma once

#include <chrono>
#include <QString>
#include <QStringList>

// How long each agent command may run before it is killed, with the real values. Tests build
// one with short values.
struct AgentCommandPolicy {
    // The serve-switch check runs every 30 s: it must be over well before the next one.
    std::chrono::milliseconds active{10000};
    std::chrono::milliseconds pauseResume{30000};
    std::chrono::milliseconds modelsList{60000};
    std::chrono::milliseconds modelsRemove{60000};
    // An add may download the model before it reports.
    std::chrono::milliseconds modelsAdd{300000};
    std::chrono::milliseconds other{60000};

    std::chrono::milliseconds timeoutFor(const QStringList& arguments) const;

    // The command without its operands ("agent models add"): runs of one kind never overlap.
    static QString kindOf(const QStringList& arguments);
};
