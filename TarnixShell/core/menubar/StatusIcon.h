#pragma once

#include "core/menubar/IconState.h"

#include <QString>

// How one icon state is drawn: which status dot (if any), at which scale for the current
// heartbeat phase, and whether the pause cut goes through the mark. Images without a dot are
// template images: they take the panel's own text colour.
struct StatusIcon {
    enum class Dot { none, green, red, yellow };

    Dot dot = Dot::none;
    double dotScale = 1.0;
    bool cut = false;

    static constexpr double pointSize = 18;

    static StatusIcon forState(IconState state, bool phase);
    bool isTemplate() const { return dot == Dot::none; }
    QString accessibilityDescription() const;

    friend bool operator==(const StatusIcon&, const StatusIcon&) = default;
};
