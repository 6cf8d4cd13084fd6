/*
 * Maps an icon state and the heartbeat phase to a dot, its scale and the pause cut; a true phase
 * draws the dot at full scale, a false one shrinks it.
 */
#include "core/menubar/StatusIcon.h"

StatusIcon StatusIcon::forState(IconState state, bool phase) {
    // The reduced dot scales give each state its own pulse depth.
    switch (state) {
    case IconState::plain:
        return {};
    case IconState::serving:
        return {Dot::green, phase ? 1.0 : 0.66, false};
    case IconState::alert:
        return {Dot::red, phase ? 1.0 : 0.55, false};
    case IconState::attention:
        return {Dot::yellow, phase ? 1.0 : 0.6, false};
    case IconState::paused:
        // Ignores the phase, so a paused icon does not pulse.
        return {Dot::none, 1.0, true};
    }
    return {};
}

QString StatusIcon::accessibilityDescription() const {
    return isTemplate() ? QStringLiteral("Tarnix") : QStringLiteral("Tarnix — status");
}
