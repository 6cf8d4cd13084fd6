/*
 * Holds two complete sets of user-facing texts, one for macOS and one for other desktops, and
 * hands out the set that fits the build. Each set is a function-local static, built on the first
 * call to its function and returned by reference from then on. The macOS texts are fixed English
 * literals, while the others go through Qt's translator during that first call. Callers receive
 * raw templates: markers such as %1 are still in them and have to be filled in before display.
 */
#include "core/base/PlatformWording.h"

#include <QCoreApplication>
#include <QtGlobal>

// No text here passes through translate(), so installed catalogues have no effect on this set and
// it does not matter how early the first call comes.
const PlatformWording& PlatformWording::macOS() {
    // The entries are matched to the struct's fields by position alone. All of them are QString,
    // so two swapped lines still compile and show the wrong text, and one left out shifts every
    // later entry up and leaves uninstallKeeps empty. A new field needs its entry at the same
    // place in both tables. The numbered markers must keep the meaning given beside the fields:
    // with 16 and 8 filled in, the tenth entry reads "needs ~16GB — more than this Mac's 8GB".
    static const PlatformWording wording{
        QStringLiteral("Sign in to turn this Mac into a provider."),
        QStringLiteral("Turn this Mac into a verifiable compute provider \u2014 a few quick steps "
                       "and you're earning credits."),
        QStringLiteral(
            "How this rig shows up to people who send it work. Defaults to your Mac's "
            "name \u2014 change it so you're not sharing a \u201c.local\u201d hostname."),
        QStringLiteral("My Mac"),
        QStringLiteral("Approve this Mac in your browser to finish."),
        QStringLiteral("\U0001F389 You're all set \u2014 this Mac is a live Tarnix provider."),
        QStringLiteral("Pick which model this Mac will serve. Larger models earn more but need "
                       "more memory."),
        QStringLiteral("%1 \u00b7 needs ~%2GB (more than this Mac)"),
        QStringLiteral("needs ~%1GB \u00b7 fits this Mac (%2GB)"),
        QStringLiteral("needs ~%1GB \u2014 more than this Mac's %2GB"),
        QStringLiteral("At %1, %2GB of models are scheduled at once \u2014 more than this Mac's "
                       "%3GB. The agent will drop the largest until they fit; stagger their "
                       "hours so they don't overlap."),
        QStringLiteral("Setup failed (exit %1). See Console.app logs."),
        QStringLiteral("This deregisters this machine (removes its provider record from your PDS) "
                       "and removes the Tarnix agent, its LaunchAgent, the ~/.tarnix state, the "
                       "Python runtime, and this app.\n\nYour identity-level records (past "
                       "receipts, API keys, console account) are not touched. This cannot be "
                       "undone."),
        QStringLiteral("The federable services this machine talks to \u2014 you can run your own; "
                       "none is authoritative. Applying writes these into the LaunchAgent and "
                       "reconnects the agent."),
        QStringLiteral("Serving 24/7 \u2014 the agent stays connected whenever this Mac is awake."),
        QStringLiteral("the update isn't notarized \u2014 refusing"),
        QStringLiteral("this Mac"),
        QStringLiteral("These stay unless you remove them too: your settings and earnings "
                       "history in %1. The log stays in Console.app until the system clears "
                       "it."),
    };
    // The object lives until the program's static destruction, so callers may keep the reference.
    return wording;
}

// Translated on first use, once the application has installed its catalogues.
const PlatformWording& PlatformWording::freedesktop() {
    // Same field order as the macOS table. The context name and the English text together are the
    // key into the catalogues, so rewording a sentence here loses its translation until the
    // catalogues are updated. Both stay plain literals at each call because lupdate collects them
    // from the source and cannot follow variables.
    static const PlatformWording wording{
        QCoreApplication::translate("PlatformWording",
                                    "Sign in to turn this computer into a provider."),
        QCoreApplication::translate(
            "PlatformWording",
            "Turn this computer into a verifiable compute provider \u2014 a few quick "
            "steps and you're earning credits."),
        QCoreApplication::translate(
            "PlatformWording",
            "How this rig shows up to people who send it work. Defaults to your "
            "computer's name \u2014 change it so you're not sharing a host name."),
        QCoreApplication::translate("PlatformWording", "My computer"),
        QCoreApplication::translate("PlatformWording",
                                    "Approve this computer in your browser to finish."),
        QCoreApplication::translate(
            "PlatformWording",
            // The emoji as it stands: lupdate drops an eight-digit \U escape.
            "🎉 You're all set \u2014 this computer is a live Tarnix provider."),
        QCoreApplication::translate(
            "PlatformWording",
            "Pick which model this computer will serve. Larger models earn more but "
            "need more memory."),
        QCoreApplication::translate("PlatformWording",
                                    "%1 \u00b7 needs ~%2GB (more than this computer)"),
        QCoreApplication::translate("PlatformWording",
                                    "needs ~%1GB \u00b7 fits this computer (%2GB)"),
        QCoreApplication::translate("PlatformWording",
                                    "needs ~%1GB \u2014 more than this computer's %2GB"),
        QCoreApplication::translate(
            "PlatformWording",
            "At %1, %2GB of models are scheduled at once \u2014 more than this "
            "computer's %3GB. The agent will drop the largest until they fit; stagger "
            "their hours so they don't overlap."),
        QCoreApplication::translate(
            "PlatformWording",
            "Setup failed (exit %1). See the log: journalctl --user -t tarnix-shell"),
        QCoreApplication::translate(
            "PlatformWording",
            "This deregisters this machine (removes its provider record from your PDS) "
            "and removes the Tarnix agent, its user service, the ~/.tarnix state, the "
            "Python runtime, and this app.\n\nYour identity-level records (past "
            "receipts, API keys, console account) are not touched. This cannot be "
            "undone."),
        QCoreApplication::translate(
            "PlatformWording",
            "The federable services this machine talks to \u2014 you can run your own; "
            "none is authoritative. Applying writes these into the user service and "
            "reconnects the agent."),
        QCoreApplication::translate(
            "PlatformWording",
            "Serving 24/7 \u2014 the agent stays connected whenever this computer is awake."),
        QCoreApplication::translate("PlatformWording",
                                    "the update isn't from a trusted publisher \u2014 refusing"),
        QCoreApplication::translate("PlatformWording", "this computer"),
        QCoreApplication::translate("PlatformWording",
                                    "These stay unless you remove them too: your settings and "
                                    "earnings history in %1. The log stays in the journal "
                                    "(journalctl --user -t tarnix-shell) until the journal "
                                    "rotates it out; it holds no credential."),
    };
    // The strings were fixed by the first call: a translator installed later, or a change of
    // language while running, does not alter them.
    return wording;
}

// Q_OS_MACOS comes from Qt's headers, which must be included above this point; if it were
// undefined on a Mac, the second branch would be compiled without any error.
const PlatformWording& PlatformWording::current() {
#ifdef Q_OS_MACOS
    return macOS();
#else
    // Taken by every target that is not macOS, not just by Linux.
    return freedesktop();
#endif
}
