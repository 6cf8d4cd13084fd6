#pragma once

#include <chrono>
#include <optional>
#include <QString>
#include <QStringList>

// The command line of the simulated console.
struct ConsoleOptions {
    int port = 0;
    QStringList apiKeys;
    QString appArchive;
    QString publicUrl;
    std::chrono::milliseconds codeTtl{600000};

    // Parses the arguments after the program name; on failure returns nothing and leaves a
    // one-line reason in error.
    static std::optional<ConsoleOptions> parse(const QStringList& arguments, QString& error);
    static QString usage();
};
