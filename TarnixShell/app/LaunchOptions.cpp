/*
 * Turns the launch arguments into options, or into the exit code of a launch that ends during
 * parsing. The options are declared first, Qt's own included so that they are not refused, and
 * then the arguments are parsed, help and version answered, and the rest checked. Nothing here
 * exits the process; the caller acts on whichever alternative it gets.
 */
#include "app/LaunchOptions.h"

#include <cstdio>
#include <QCommandLineParser>

namespace {

// Returns the code so that a caller can print and leave parse() in one statement; the int becomes
// the second alternative of Parsed.
int usageError(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
    return LaunchOptions::usageCode;
}

// Adds no newline: the text must bring its own, as the version line does.
int print(const QString& text) {
    std::fputs(qPrintable(text), stdout);
    return LaunchOptions::doneCode;
}

} // namespace

LaunchOptions::Parsed LaunchOptions::parse(const QStringList& arguments,
                                           const CommandWords& isCommandWord) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Supervises the Tarnix provider agent from the system tray, from its window\n"
           "where there is no tray, or from the terminal where there is no display."));
    // What follows a command's word is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // Help and version are plain options instead of the parser's built-in ones, so parse() decides
    // when they are answered and with which code.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  tr("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     tr("Show the version and exit."));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        tr("Open the settings window (of the copy already running, if any)."));
    const QCommandLineOption printMenu(
        QStringLiteral("print-menu"),
        tr("Beside a tray icon, also print the menu here and take typed choices."));
    const QCommandLineOption status(
        QStringLiteral("status"),
        tr("Print the status and exit: 0 serving, 1 not serving, 2 error."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  tr("With --status, print one JSON object."));
    parser.addOptions({help, version, settings, printMenu, status, json});
    // Qt's own options stay Qt's: a session manager restores a copy with -session.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Each is declared with a value. Without that, the "xcb" of "-platform xcb" would count as a
    // positional word and be refused as an unknown command. The values are not read here.
    for (const char* name :
         {"session", "platform", "platformtheme", "display", "style", "stylesheet", "name",
          "qwindowgeometry", "qwindowtitle", "qwindowicon"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), {}, QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    // Stands apart from the list above because it takes no value; with one it would swallow the
    // next argument.
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(reverse);
    if (isCommandWord)
        parser.addPositionalArgument(QStringLiteral("command"),
                                     tr("A command, carried out by the running copy or else by "
                                        "this one (see tarnix-shell(1))."),
                                     QStringLiteral("[command [arguments]]"));

    // Unlike process(), parse() reports an error and returns. It comes before the help check, so
    // "--help --bogus" is a usage error, while "--help" followed by an unknown word still prints
    // the help.
    if (!parser.parse(arguments))
        return usageError(
            tr("tarnix-shell: %1 Try 'tarnix-shell --help'.").arg(parser.errorText()));
    if (parser.isSet(help)) return print(parser.helpText());
    if (parser.isSet(version))
        return print(QStringLiteral("tarnix-shell %1\n").arg(QStringLiteral(TARNIX_VERSION)));

    LaunchOptions options;
    // Given "status --json", both words land here and options.json stays false; given "--status
    // --json", the list is empty and both flags are set.
    options.command = parser.positionalArguments();
    // Only the first word is checked; those after it are left to the command. Without a predicate,
    // a word in this place is always refused.
    if (!options.command.isEmpty() && !(isCommandWord && isCommandWord(options.command.first())))
        return usageError(tr("tarnix-shell: unknown command '%1'. Try 'tarnix-shell --help'.")
                              .arg(options.command.first()));
    options.settings = parser.isSet(settings);
    options.printMenu = parser.isSet(printMenu);
    options.status = parser.isSet(status);
    options.json = parser.isSet(json);
    // Refused instead of ignored, so that a script which forgot --status does not start the
    // application.
    if (options.json && !options.status)
        return usageError(tr("tarnix-shell: --json goes with --status. Try 'tarnix-shell "
                             "--help'."));
    return options;
}
