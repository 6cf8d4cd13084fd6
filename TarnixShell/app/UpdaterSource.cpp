/*
 * Wraps an owned updater behind the interface its viewers use: checks and installs are forwarded,
 * its change signals are passed on, and its status is translated into the interface's own type.
 */
#include "app/UpdaterSource.h"

UpdaterSource::UpdaterSource(UpdaterConfig config, QObject* parent)
    : UpdateSource(parent)
    , m_updater(std::move(config)) {
    // Signal to signal, so viewers connect only to the interface; they read the new value back
    // through status() or notice().
    connect(&m_updater, &Updater::statusChanged, this, &UpdateSource::statusChanged);
    connect(&m_updater, &Updater::noticeChanged, this, &UpdateSource::noticeChanged);
}

UpdateStatus UpdaterSource::status() const {
    using Kind = Updater::Status::Kind;
    const Updater::Status& status = m_updater.status();
    switch (status.kind) {
    case Kind::available:
        return {UpdateStatus::Kind::available, status.text};
    case Kind::required:
        return {UpdateStatus::Kind::required, status.text};
    case Kind::updating:
        return {UpdateStatus::Kind::updating, status.text};
    case Kind::failed:
        return {UpdateStatus::Kind::failed, status.text};
    case Kind::upToDate:
        break;
    }
    // Up to date leaves the switch by its break, and its text is still passed on.
    return {UpdateStatus::Kind::upToDate, status.text};
}

QCoro::Task<UpdateCheck> UpdaterSource::check(bool autoApplyRequired) {
    return m_updater.check(autoApplyRequired);
}

QCoro::Task<> UpdaterSource::apply() {
    return m_updater.apply();
}
