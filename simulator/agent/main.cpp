/*
 * Maps the command line to one of the agent commands and returns its result as the exit status.
 * Anything it does not recognise prints the usage text and returns 2.
 */
#include "DiagBundle.h"
#include "ModelsCommand.h"
#include "Output.h"
#include "PairCommand.h"
#include "ServeCommand.h"
#include "ServeSwitchCommand.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

constexpr int usageStatus = 2;

int usage() {
    Output::error(QStringLiteral("usage: tarnix agent serve --advisor URL\n"
                                 "       tarnix agent diag\n"
                                 "       tarnix agent models list | add NSID | remove NSID\n"
                                 "       tarnix agent active | pause | resume\n"
                                 "       tarnix agent pair --console URL"));
    return usageStatus;
}

// value() gives an empty string for a missing word, so a short command line falls through to usage
// instead of reading past the end.
int dispatch(const QStringList& arguments) {
    if (arguments.value(0) != u"agent") return usage();
    const QString command = arguments.value(1);
    const QStringList rest = arguments.mid(2);
    if (command == u"serve") return ServeCommand::run(rest);
    if (command == u"models") return ModelsCommand::run(rest);
    if (command == u"pair") return PairCommand::run(rest);
    // The three commands above check their own arguments. Those below take none, so the order
    // matters: "agent pause now" is refused here.
    if (!rest.isEmpty()) return usage();
    if (command == u"diag") return DiagBundle::run();
    if (command == u"active") return ServeSwitchCommand::active();
    if (command == u"pause") return ServeSwitchCommand::set(QStringLiteral("paused"));
    if (command == u"resume") return ServeSwitchCommand::set(QStringLiteral("serving"));
    return usage();
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before dispatch, since serving relies on its event loop and timers.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnix"));
    return dispatch(QCoreApplication::arguments().mid(1));
}
