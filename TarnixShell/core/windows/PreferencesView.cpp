#include "core/windows/PreferencesView.h"

#include "core/base/AutostartSwitch.h"
#include "core/base/HourLabel.h"
#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QPointer>

PreferencesView::PreferencesView(Reconnect reconnect, Settings settings, QObject* parent)
    : QObject(parent)
    , m_reconnect(std::move(reconnect))
    , m_settings(std::move(settings)) {}

void PreferencesView::setConsoleBaseUrl(const QString& url) {
    m_settings.store().setText(Settings::Key::consoleBaseUrl, url);
    emit changed();
}

void PreferencesView::setAdvisorUrl(const QString& url) {
    m_settings.store().setText(Settings::Key::advisorUrl, url);
    emit changed();
}

void PreferencesView::setMachineName(const QString& name) {
    m_settings.store().setText(Settings::Key::machineLabel, name);
    emit changed();
}

void PreferencesView::setScheduleLimited(bool limited) {
    m_settings.store().setBoolean(Settings::Key::scheduleLimited, limited);
    emit changed();
}

void PreferencesView::setIdleStart(int hour) {
    m_settings.store().setWholeNumber(Settings::Key::idleStart, hour);
    emit changed();
}

void PreferencesView::setIdleEnd(int hour) {
    m_settings.store().setWholeNumber(Settings::Key::idleEnd, hour);
    emit changed();
}

void PreferencesView::setStartAtLogin(bool on) {
    if (const auto error =
            AutostartSwitch(QCoreApplication::applicationFilePath(), m_settings).set(on))
        SystemLog::error("tarnix: login-item %@ failed: %@", on ? "registration" : "removal",
                         *error);
    emit changed();
}

void PreferencesView::renameAndRestart() {
    run(m_reconnect.machineName, &PreferencesView::m_nameApplied);
}

void PreferencesView::applyNetwork() {
    run(m_reconnect.network, &PreferencesView::m_networkApplied);
}

void PreferencesView::applySchedule() {
    run(m_reconnect.schedule, &PreferencesView::m_scheduleApplied);
}

QCoro::Task<> PreferencesView::run(std::function<QCoro::Task<>()> operation,
                                   bool PreferencesView::*flag) {
    QPointer self(this);
    if (operation) co_await operation();
    if (!self) co_return;
    this->*flag = true;
    emit changed();
}

QString PreferencesView::scheduleSummary() const {
    return scheduleSummary(idleStart(), idleEnd());
}

QString PreferencesView::scheduleSummary(int start, int end) {
    const int remainder = ((end - start) % 24 + 24) % 24;
    const int hours = remainder == 0 ? 24 : remainder;
    return QStringLiteral("Serving %1 \u2192 %2 \u00b7 %3 hour%4/day")
        .arg(hourLabel(start), hourLabel(end))
        .arg(hours)
        .arg(remainder == 1 ? QString() : QStringLiteral("s"));
}
