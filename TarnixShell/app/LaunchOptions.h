#pragma once

#include <functional>
#include <QCoreApplication>
#include <QStringList>
#include <variant>

// What a launch asked for on its command line.
class LaunchOptions {
    Q_DECLARE_TR_FUNCTIONS(LaunchOptions)
public:
    bool settings = false;
    bool printMenu = false;
    bool status = false;
    bool json = false;
    // A command and its own arguments (`models add ID`): from the first word that is not an
    // option on, options included, untouched, so that each command reads its own.
    QStringList command;

    static constexpr int doneCode = 0;
    static constexpr int usageCode = 2;

    // The options to launch with, or the exit code of a launch that ends here: after the help
    // or the version on standard output, or after one line on standard error for anything it
    // does not know (usageCode). A command begins with a word `isCommandWord` takes; without
    // it, no word is one.
    using Parsed = std::variant<LaunchOptions, int>;
    using CommandWords = std::function<bool(const QString& word)>;
    static Parsed parse(const QStringList& arguments, const CommandWords& isCommandWord);
};
