#pragma once

#include "core/account/AppState.h"
#include "core/onboarding/WelcomeView.h"

#include <optional>
#include <QCoroTask>
#include <QStringList>

// A wizard's sources that answer at once and change nothing: for tests of its windows' look.
// Both arguments must outlive the sources.
inline WelcomeView::Sources idleWelcomeSources(const AppState& state, const QStringList& models) {
    WelcomeView::Sources sources;
    sources.models = [&] { return models; };
    sources.modelsBusy = [] { return false; };
    sources.modelsError = [] { return std::optional<QString>(); };
    sources.refreshModels = []() -> QCoro::Task<> { co_return; };
    sources.toggleModel = [](QString) -> QCoro::Task<> { co_return; };
    sources.startAgent = []() -> QCoro::Task<> { co_return; };
    sources.isServing = [&] { return state.serving(); };
    sources.applyMachineName = []() -> QCoro::Task<> { co_return; };
    return sources;
}
