#pragma once

#include <optional>
#include <QStringList>

// The numbered items on a terminal, and whether a typed number still means what the owner
// read. Lines are printed while the owner types: a number is taken against the list on screen
// once the owner's previous line had been answered. When the list changed since then on its own
// (a timer, the agent) and the number now names another item, it is refused, and the list now
// printed counts as seen.
class NumberedChoice {
public:
    enum class Verdict { chosen, outOfRange, stale };
    struct Result {
        Verdict verdict = Verdict::outOfRange;
        // Into the list as printed now; set when chosen.
        int index = -1;
    };

    // The items now printed, each named by what it does (not by its number).
    void printed(QStringList items);
    // A typed line has been answered: the owner has seen the list on screen.
    void seen();
    Result choose(int number);
    const QStringList& items() const { return m_items; }

private:
    QStringList m_items;
    std::optional<QStringList> m_seen;
};
