#pragma once

#include "core/UpdateSource.h"

// Stands in for the updater until it is wired: always up to date, checks find nothing.
class QuietUpdater final : public UpdateSource {
public:
    using UpdateSource::UpdateSource;
    UpdateStatus status() const override { return {}; }
    std::optional<QString> notice() const override { return std::nullopt; }
    QCoro::Task<> check(bool) override { co_return; }
    QCoro::Task<> apply() override { co_return; }
};
