#pragma once

#include <chrono>
#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a short external tool by absolute path and argument vector, blocking the calling thread
// until it exits. Never through a shell. A tool that hangs is killed after the timeout, so
// every blocking run stays bounded.
class ToolRunner {
public:
    enum class Output {
        Merged,     // standard output and error captured together
        StdoutOnly, // standard output captured, standard error discarded
        Discarded,  // both thrown away
        Forwarded,  // both go where the application's own go
    };

    struct Result {
        bool launched = false;
        int status = -1;
        QByteArray output;
        QString error; // why the tool could not be launched
    };

    static constexpr std::chrono::milliseconds defaultTimeout{30000};

    static Result run(const QString& program, const QStringList& arguments, Output output,
                      std::chrono::milliseconds timeout = defaultTimeout);
};
