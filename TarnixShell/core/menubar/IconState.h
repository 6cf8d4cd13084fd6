#pragma once

#include <QString>

// What the menu-bar icon shows, in the order of the status table.
enum class IconState { plain, serving, alert, attention, paused };

// The state's one-word name: what the terminal prints and what the icon files are called.
inline QString iconStateName(IconState state) {
    switch (state) {
    case IconState::plain:
        return QStringLiteral("plain");
    case IconState::serving:
        return QStringLiteral("serving");
    case IconState::alert:
        return QStringLiteral("alert");
    case IconState::attention:
        return QStringLiteral("attention");
    case IconState::paused:
        return QStringLiteral("paused");
    }
    return {};
}
