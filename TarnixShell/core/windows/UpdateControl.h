#pragma once

#include "core/maintenance/UpdateSource.h"

#include <QList>
#include <QString>

// The rows the update control shows for the updater's status. It starts no work itself: a
// button names the callback its owner runs.
class UpdateControl {
public:
    enum class Action { none, checkForUpdates, installUpdate };
    struct Row {
        enum class Kind { button, secondaryText, labelled };
        Kind kind = Kind::button;
        QString text;
        QString value;
        Action action = Action::none;

        friend bool operator==(const Row&, const Row&) = default;
    };

    static QList<Row> rows(const UpdateStatus& status);
};
