#pragma once

#include <QDateTime>

// Where "now" comes from. Rules that depend on file ages or the hour of the day take a clock,
// so tests can stand exactly on a boundary.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    static const Clock& system();
};
