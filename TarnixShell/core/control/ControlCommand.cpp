/*
 * Turns command-line words into a ControlCommand or a usage message, and turns a command back into
 * words. parse picks the verb and leaves the remaining words to make, which checks options and
 * counts in one place. words() writes the same spellings from the same constants, so parsing its
 * result gives back a command that parse produced. Nothing is run here, and argument values such
 * as keys and hours are passed on unchecked.
 */
#include "core/control/ControlCommand.h"

#include <QCoreApplication>

namespace {

using Verb = ControlCommand::Verb;

// Command words stay the same in every language: scripts type them.
const QString statusWord = QStringLiteral("status");
const QString pauseWord = QStringLiteral("pause");
const QString resumeWord = QStringLiteral("resume");
const QString restartWord = QStringLiteral("restart");
const QString modelsWord = QStringLiteral("models");
const QString listWord = QStringLiteral("list");
const QString addWord = QStringLiteral("add");
const QString removeWord = QStringLiteral("remove");
const QString hoursWord = QStringLiteral("hours");
const QString getWord = QStringLiteral("get");
const QString setWord = QStringLiteral("set");
const QString signInWord = QStringLiteral("sign-in");
const QString signOutWord = QStringLiteral("sign-out");
const QString profileWord = QStringLiteral("profile");
const QString updateWord = QStringLiteral("update");
const QString bugReportWord = QStringLiteral("bug-report");
const QString uninstallWord = QStringLiteral("uninstall");
const QString jsonFlag = QStringLiteral("--json");
const QString checkFlag = QStringLiteral("--check");
const QString yesFlag = QStringLiteral("--yes");

ControlCommand::Usage usage(const QString& text) {
    return {text};
}

// The words after the verb: exactly `count` plain ones, and the flags allowed.
struct Rest {
    QStringList plain;
    QStringList flags;
};

// Sorts by the leading "--" alone, wherever the word stands, so "--json" may come before or after
// plain words. A value that begins with "--" is taken for an option, while "-5" stays plain.
Rest split(const QStringList& words) {
    Rest rest;
    for (const QString& word : words)
        (word.startsWith(QStringLiteral("--")) ? rest.flags : rest.plain).append(word);
    return rest;
}

// Builds the command for one verb, given how many plain words it needs and the single option it
// may take. The synopsis serves both messages: whole in the usage line, and its first word after
// an unknown option, so "models add ID" is named as "models".
ControlCommand::Parsed make(Verb verb, const QStringList& words, qsizetype count,
                            const QString& flag, const QString& synopsis) {
    const Rest rest = split(words);
    // Options are checked before the count, so "pause now --x" reports the unknown option and not
    // the extra word. A verb that takes no option refuses the first one given; repeating an
    // allowed option is accepted.
    for (const QString& given : rest.flags)
        if (given != flag)
            return usage(QCoreApplication::translate("ControlCommand", "unknown option %1 for %2")
                             .arg(given, synopsis.section(u' ', 0, 0)));
    if (rest.plain.size() != count)
        return usage(
            QCoreApplication::translate("ControlCommand", "usage: tarnix-shell %1").arg(synopsis));
    ControlCommand command;
    command.verb = verb;
    command.arguments = rest.plain;
    const bool flagged = !flag.isEmpty() && rest.flags.contains(flag);
    // A verb has at most one option, so at most one of these three becomes true.
    command.json = flagged && flag == jsonFlag;
    command.checkOnly = flagged && flag == checkFlag;
    command.confirmed = flagged && flag == yesFlag;
    return command;
}

} // namespace

bool ControlCommand::isCommandWord(const QString& word) {
    // Must name the same first words as parse, or a word would be recognised in one place and
    // refused in the other. The words that only follow "models", such as "list", do not belong
    // here.
    static const QStringList all{statusWord, pauseWord,     resumeWord,   restartWord, modelsWord,
                                 getWord,    setWord,       signInWord,   signOutWord, profileWord,
                                 updateWord, bugReportWord, uninstallWord};
    return all.contains(word);
}

ControlCommand::Parsed ControlCommand::parse(const QStringList& words) {
    if (words.isEmpty())
        return usage(QCoreApplication::translate("ControlCommand", "no command given"));
    // Compared exactly, so "Status" is an unknown command.
    const QString& verb = words.first();
    const QStringList rest = words.mid(1);
    if (verb == statusWord) return make(Verb::status, rest, 0, jsonFlag, "status [--json]");
    if (verb == pauseWord) return make(Verb::pause, rest, 0, {}, "pause");
    if (verb == resumeWord) return make(Verb::resume, rest, 0, {}, "resume");
    if (verb == restartWord) return make(Verb::restart, rest, 0, {}, "restart");
    if (verb == getWord) return make(Verb::get, rest, 1, {}, "get KEY");
    if (verb == setWord) return make(Verb::set, rest, 2, {}, "set KEY VALUE");
    if (verb == signInWord) return make(Verb::signIn, rest, 0, {}, "sign-in");
    if (verb == signOutWord) return make(Verb::signOut, rest, 0, {}, "sign-out");
    if (verb == profileWord) return make(Verb::profile, rest, 0, {}, "profile");
    if (verb == updateWord) return make(Verb::update, rest, 0, checkFlag, "update [--check]");
    if (verb == bugReportWord) return make(Verb::bugReport, rest, 0, {}, "bug-report");
    // Parses without "--yes" too, leaving confirmed false, so whoever runs the command has to test
    // it.
    if (verb == uninstallWord) return make(Verb::uninstall, rest, 0, yesFlag, "uninstall --yes");
    if (verb == modelsWord) {
        // Yields an empty string when "models" stands alone, which matches no subcommand and ends
        // at the usage message below.
        const QString sub = rest.value(0);
        const QStringList after = rest.mid(1);
        if (sub == listWord) return make(Verb::modelsList, after, 0, {}, "models list");
        if (sub == addWord) return make(Verb::modelsAdd, after, 1, {}, "models add ID");
        if (sub == removeWord) return make(Verb::modelsRemove, after, 1, {}, "models remove ID");
        // Two forms are allowed: "ID always" has two words and "ID FROM TO" three. Any other
        // number is checked against three and fails, so a lone ID gives the usage line. The second
        // word of the short form is not compared with "always" here.
        if (sub == hoursWord)
            return make(Verb::modelsHours, after, after.size() == 2 ? 2 : 3, {},
                        "models hours ID FROM TO|always");
        return usage(QCoreApplication::translate(
            "ControlCommand", "usage: tarnix-shell models list|add ID|remove ID|hours ID FROM TO"));
    }
    return usage(QCoreApplication::translate("ControlCommand", "unknown command %1").arg(verb));
}

// Gives the command word or words, then the arguments, then the options. For hours with the
// arguments "m", "9" and "17" the result is "models", "hours", "m", "9", "17".
QStringList ControlCommand::words() const {
    QStringList out;
    // There is no default case: a verb added to the enum without a case here would produce its
    // arguments with no command word before them.
    switch (verb) {
    case Verb::status:
        out = {statusWord};
        break;
    case Verb::pause:
        out = {pauseWord};
        break;
    case Verb::resume:
        out = {resumeWord};
        break;
    case Verb::restart:
        out = {restartWord};
        break;
    case Verb::modelsList:
        out = {modelsWord, listWord};
        break;
    case Verb::modelsAdd:
        out = {modelsWord, addWord};
        break;
    case Verb::modelsRemove:
        out = {modelsWord, removeWord};
        break;
    case Verb::modelsHours:
        out = {modelsWord, hoursWord};
        break;
    case Verb::get:
        out = {getWord};
        break;
    case Verb::set:
        out = {setWord};
        break;
    case Verb::signIn:
        out = {signInWord};
        break;
    case Verb::signOut:
        out = {signOutWord};
        break;
    case Verb::profile:
        out = {profileWord};
        break;
    case Verb::update:
        out = {updateWord};
        break;
    case Verb::bugReport:
        out = {bugReportWord};
        break;
    case Verb::uninstall:
        out = {uninstallWord};
        break;
    }
    out += arguments;
    if (json) out.append(jsonFlag);
    if (checkOnly) out.append(checkFlag);
    if (confirmed) out.append(yesFlag);
    return out;
}
