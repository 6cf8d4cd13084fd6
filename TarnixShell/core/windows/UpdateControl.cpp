/*
 * Maps the updater's status to the rows to draw, as a pure function: the same status gives equal
 * rows, and a row carries an action only when it is a button.
 */
#include "core/windows/UpdateControl.h"

QList<UpdateControl::Row> UpdateControl::rows(const UpdateStatus& status) {
    using Kind = Row::Kind;
    switch (status.kind) {
    case UpdateStatus::Kind::available:
        return {{Kind::button,
                 QStringLiteral("Update to %1\u2026").arg(status.text),
                 {},
                 Action::installUpdate}};
    case UpdateStatus::Kind::required:
        return {{Kind::secondaryText,
                 QStringLiteral("Update required (%1) \u2014 installing\u2026").arg(status.text),
                 {},
                 Action::none}};
    case UpdateStatus::Kind::updating:
        return {{Kind::secondaryText,
                 QStringLiteral("Updating to %1\u2026").arg(status.text),
                 {},
                 Action::none}};
    case UpdateStatus::Kind::failed:
        // The status text and the retry are separate rows, since a row has one kind; the retry
        // asks for the install again, not for a new check.
        return {{Kind::labelled, QStringLiteral("Update"), status.text, Action::none},
                {Kind::button, QStringLiteral("Retry update"), {}, Action::installUpdate}};
    case UpdateStatus::Kind::upToDate:
        break;
    }
    return {{Kind::button, QStringLiteral("Check for updates\u2026"), {}, Action::checkForUpdates}};
}
