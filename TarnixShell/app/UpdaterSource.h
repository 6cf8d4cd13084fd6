#pragma once

#include "core/maintenance/Updater.h"
#include "core/maintenance/UpdateSource.h"

// The updater as the menu, the About tab and the launch handler see it.
class UpdaterSource final : public UpdateSource {
public:
    explicit UpdaterSource(UpdaterConfig config = {}, QObject* parent = nullptr);

    UpdateStatus status() const override;
    std::optional<QString> notice() const override { return m_updater.notice(); }
    QCoro::Task<UpdateCheck> check(bool autoApplyRequired) override;
    QCoro::Task<> apply() override;

private:
    Updater m_updater;
};
