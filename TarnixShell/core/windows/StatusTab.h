#pragma once

#include "core/account/AppState.h"

#include <QString>

// The buttons under the status rows and when each is enabled.
namespace StatusTab {

inline const QString viewProfileTitle = QStringLiteral("View my profile on console");
inline const QString setupGuideTitle = QStringLiteral("Setup guide\u2026");
inline const QString signOutTitle = QStringLiteral("Sign out");
inline const QString agentLogTitle = QStringLiteral("Agent log\u2026");

inline bool profileEnabled(const AppState& state) {
    return state.session().has_value();
}
inline bool setupGuideEnabled() {
    return true;
}
inline bool signOutEnabled(const AppState& state) {
    return state.session().has_value();
}

} // namespace StatusTab
