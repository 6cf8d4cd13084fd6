/*
 * Gives the Status tab's button titles and the rules for enabling them. The titles are functions,
 * not constants, so the translation is looked up when a button asks for it. Viewing the profile
 * and signing out depend on a session.
 */
#pragma once

#include "core/account/AppState.h"

#include <QCoreApplication>
#include <QString>

// The buttons under the status rows and when each is enabled.
namespace StatusTab {

inline QString viewProfileTitle() {
    return QCoreApplication::translate("StatusTab", "View my profile on console");
}
inline QString setupGuideTitle() {
    return QCoreApplication::translate("StatusTab", "Setup guide\u2026");
}
inline QString signOutTitle() {
    return QCoreApplication::translate("StatusTab", "Sign out");
}
inline QString agentLogTitle() {
    return QCoreApplication::translate("StatusTab", "Agent log\u2026");
}

inline bool profileEnabled(const AppState& state) {
    return state.session().has_value();
}
// Takes no state, unlike its neighbours: the guide is available signed in or not.
inline bool setupGuideEnabled() {
    return true;
}
inline bool signOutEnabled(const AppState& state) {
    return state.session().has_value();
}

} // namespace StatusTab
