/*
 * Checks where option parsing stops and a command begins, by feeding argument lists to the parser
 * together with a predicate that recognises command words. The parser returns either the filled
 * options or an integer exit code, and both outcomes are covered.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

// A command's word ends the launcher's options: what follows is the command's own, options
// included, for it to read; only a known word starts a command.
TEST(LaunchOptions, WordsFromACommandOnAreTheCommandsOwn) {
    const auto isCommandWord = [](const QString& word) {
        return word == "update" || word == "models";
    };
    const struct {
        const char* name;
        QStringList arguments;
        LaunchOptions::CommandWords words;
        // In the second case the first --settings sets the flag, while the one after "models"
        // stays in the command.
        QStringList command;
        bool settings;
    } cases[] = {
        {"a command's own option",
         {"update", "--check"},
         isCommandWord,
         {"update", "--check"},
         false},
        {"an option before the command",
         {"--settings", "models", "add", "--settings"},
         isCommandWord,
         {"models", "add", "--settings"},
         true},
        {"no command", {"--settings"}, isCommandWord, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The program name goes first, as in argv.
        const auto parsed =
            LaunchOptions::parse(QStringList{"tarnix-shell"} + c.arguments, c.words);
        // Null when parsing gave an exit code instead of options.
        const auto* options = std::get_if<LaunchOptions>(&parsed);
        ASSERT_TRUE(options);
        EXPECT_EQ(options->command, c.command);
        EXPECT_EQ(options->settings, c.settings);
    }
    // "pause" is refused both when the predicate rejects it and when there is no predicate at all.
    for (const auto& words :
         {LaunchOptions::CommandWords(isCommandWord), LaunchOptions::CommandWords()}) {
        const auto parsed = LaunchOptions::parse({"tarnix-shell", "pause"}, words);
        // -1 marks a parse that returned options.
        EXPECT_EQ(std::get_if<int>(&parsed) ? *std::get_if<int>(&parsed) : -1,
                  LaunchOptions::usageCode);
    }
}
