#pragma once

#include <optional>
#include <QString>
#include <QStringList>
#include <variant>

// One command of the control surface, as typed in the terminal or given on the command line
// (`tarnix-shell pause`, `models add ID`, `set idleStart 9`): its verb and the words after it.
struct ControlCommand {
    enum class Verb {
        status,
        pause,
        resume,
        restart,
        modelsList,
        modelsAdd,
        modelsRemove,
        // A model's own hours: ID FROM TO, or ID always.
        modelsHours,
        get,
        set,
        signIn,
        signOut,
        // The owner's profile page on the console.
        profile,
        update,
        bugReport,
        uninstall,
    };

    Verb verb = Verb::status;
    // The model (and its hours), or the key and the value.
    QStringList arguments;
    // status --json, update --check, uninstall --yes.
    bool json = false;
    bool checkOnly = false;
    bool confirmed = false;

    // Why the words make no command, for one line on standard error.
    struct Usage {
        QString text;
        bool operator==(const Usage&) const = default;
    };
    using Parsed = std::variant<ControlCommand, Usage>;

    static Parsed parse(const QStringList& words);
    // The first word starts a command (the command line's test before anything else runs).
    static bool isCommandWord(const QString& word);
    // The words that run this command again, for the other side of the socket.
    QStringList words() const;

    bool operator==(const ControlCommand&) const = default;
};
