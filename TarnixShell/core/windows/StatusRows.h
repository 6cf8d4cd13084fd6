#pragma once

#include "core/account/AppState.h"

#include <QList>
#include <QString>

// The read-only status of the Status tab: four titled sections of label-value rows, built
// afresh from the account state, and from the machine's state as the menu shows it, at each
// evaluation.
class StatusRows {
public:
    struct Item {
        enum class Kind { row, text, warning };
        Kind kind = Kind::row;
        QString label;
        QString value;

        friend bool operator==(const Item&, const Item&) = default;
    };
    struct Section {
        QString header;
        QList<Item> items;

        friend bool operator==(const Section&, const Section&) = default;
    };

    static QList<Section> sections(const AppState& state, const QString& appVersion);

    // What the machine is doing, as the State row says it.
    static QString servingText(const AppState& state);
};
