/*
 * Maps the updater's status to the rows to show, each with its text and the action its button asks
 * for. The function keeps no state, so the rows follow from the status passed in alone.
 */
#include "core/windows/UpdateControl.h"

#include <QCoreApplication>

QList<UpdateControl::Row> UpdateControl::rows(const UpdateStatus& status) {
    using Kind = Row::Kind;
    switch (status.kind) {
    case UpdateStatus::Kind::available:
        return {
            {Kind::button,
             QCoreApplication::translate("UpdateControl", "Update to %1\u2026").arg(status.text),
             {},
             Action::installUpdate}};
    // No button here: with Action::none the owner has nothing to start while the install is
    // announced.
    case UpdateStatus::Kind::required:
        return {{Kind::secondaryText,
                 QCoreApplication::translate("UpdateControl",
                                             "Update required (%1) \u2014 installing\u2026")
                     .arg(status.text),
                 {},
                 Action::none}};
    case UpdateStatus::Kind::updating:
        return {
            {Kind::secondaryText,
             QCoreApplication::translate("UpdateControl", "Updating to %1\u2026").arg(status.text),
             {},
             Action::none}};
    // Here status.text fills the value beside the label instead of being put into a sentence, and
    // the retry asks for the same action as a first install.
    case UpdateStatus::Kind::failed:
        return {{Kind::labelled, QCoreApplication::translate("UpdateControl", "Update"),
                 status.text, Action::none},
                {Kind::button,
                 QCoreApplication::translate("UpdateControl", "Retry update"),
                 {},
                 Action::installUpdate}};
    // Leaves the switch for the shared return below, which offers a check.
    case UpdateStatus::Kind::upToDate:
        break;
    }
    return {{Kind::button,
             QCoreApplication::translate("UpdateControl", "Check for updates\u2026"),
             {},
             Action::checkForUpdates}};
}
