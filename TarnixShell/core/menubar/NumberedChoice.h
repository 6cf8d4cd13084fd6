#pragma once

#include "core/base/Clock.h"

#include <chrono>
#include <optional>
#include <QDateTime>
#include <QStringList>

struct NumberedChoicePolicy {
    // How long the owner needs to read a changed list before a number they type is taken
    // against it.
    std::chrono::milliseconds readingTime{2000};
};

// The numbered items on a terminal, and whether a typed number still means what the owner
// read. Lines are printed while the owner types: a number that comes within the reading time
// of a change the owner did not cause, and that names another item than before the change, is
// refused; the list printed then counts as read.
class NumberedChoice {
public:
    enum class Verdict { chosen, outOfRange, stale };
    struct Result {
        Verdict verdict = Verdict::outOfRange;
        // Into the list as printed now; set when chosen.
        int index = -1;
    };

    explicit NumberedChoice(const Clock& clock = Clock::system(), NumberedChoicePolicy policy = {})
        : m_clock(clock)
        , m_policy(policy) {}

    // The items now printed, each named by what it does (not by its number).
    void printed(QStringList items);
    // The owner's line has been answered: what it printed is theirs, read.
    void seen() { m_changedAt.reset(); }
    Result choose(int number);
    const QStringList& items() const { return m_items; }

private:
    bool changedJustNow() const;

    const Clock& m_clock;
    NumberedChoicePolicy m_policy;
    QStringList m_items;
    // The list before the latest change, and when that change came.
    QStringList m_before;
    std::optional<QDateTime> m_changedAt;
};
