#pragma once

#include "core/maintenance/UpdateSource.h"

#include <QList>

// An updater whose status and notice a test sets; checks and applies are only counted.
class FakeUpdater final : public UpdateSource {
public:
    UpdateStatus status() const override { return m_status; }
    std::optional<QString> notice() const override { return m_notice; }
    QCoro::Task<UpdateCheck> check(bool autoApplyRequired) override {
        // Keeps the flags in call order: checks made with true, then false, leave {true, false}.
        checks.append(autoApplyRequired);
        co_return checkResult;
    }
    QCoro::Task<> apply() override {
        ++applies;
        co_return;
    }
    void setStatus(UpdateStatus status) {
        m_status = std::move(status);
        emit statusChanged();
    }
    void setNotice(std::optional<QString> notice) {
        m_notice = std::move(notice);
        emit noticeChanged();
    }

    QList<bool> checks;
    UpdateCheck checkResult = UpdateCheck::answered;
    int applies = 0;

private:
    UpdateStatus m_status;
    std::optional<QString> m_notice;
};
