/*
 * Turns stored values into usable settings, filling in a default whenever the store yields
 * nothing. Texts and switches are taken as stored, while numbers pass through one of two helpers:
 * bounded() rejects what lies outside a given range, hour() only what does not fit an int. Nothing
 * is cached or written back here.
 */
#include "core/base/Settings.h"

#include <algorithm>
#include <limits>

Settings::Settings(UserDefaults store)
    : m_store(std::move(store)) {}

QString Settings::consoleBaseUrl() const {
    return m_store.text(Key::consoleBaseUrl).value_or(defaultConsoleBaseUrl);
}

QString Settings::advisorUrl() const {
    return m_store.text(Key::advisorUrl).value_or(defaultAdvisorUrl);
}

QString Settings::machineLabel() const {
    return m_store.text(Key::machineLabel).value_or(QString());
}

QString Settings::inferenceModels() const {
    return m_store.text(Key::inferenceModels).value_or(QString());
}

// Passes the empty optional on, so that callers can tell an absent value from a stored one.
std::optional<QString> Settings::inferenceModelsSchedules() const {
    return m_store.text(Key::inferenceModelsSchedules);
}

bool Settings::scheduleLimited() const {
    return m_store.boolean(Key::scheduleLimited).value_or(false);
}

int Settings::idleStart() const {
    return hour(Key::idleStart, defaultIdleStart);
}

int Settings::idleEnd() const {
    return hour(Key::idleEnd, defaultIdleEnd);
}

bool Settings::onboardingSeen() const {
    return m_store.boolean(Key::onboardingSeen).value_or(false);
}

bool Settings::startAtLogin() const {
    return m_store.boolean(Key::startAtLogin).value_or(true);
}

bool Settings::pauseOnBattery() const {
    return m_store.boolean(Key::pauseOnBattery).value_or(false);
}

int Settings::batteryStopLevel() const {
    return bounded(Key::batteryStopLevel, 1, 100, defaultBatteryStopLevel);
}

std::optional<int> Settings::batteryResumeLevel() const {
    const int stop = batteryStopLevel();
    if (stop >= 100) return std::nullopt;
    const int resume = bounded(Key::batteryResumeLevel, 1, 100, defaultBatteryResumeLevel);
    // With stop 50 and a stored 40 this gives 70; with stop 90 the sum of 110 is cut to 100.
    return resume > stop ? resume : std::min(stop + batteryLevelGap, 100);
}

bool Settings::animateTrayIcon() const {
    return m_store.boolean(Key::animateTrayIcon).value_or(false);
}

bool Settings::pauseWhileInUse() const {
    return m_store.boolean(Key::pauseWhileInUse).value_or(false);
}

int Settings::idleResumeMinutes() const {
    return bounded(Key::idleResumeMinutes, 1, maxIdleResumeMinutes, defaultIdleResumeMinutes);
}

int Settings::bounded(const QString& key, int low, int high, int fallback) const {
    const auto value = m_store.wholeNumber(key);
    // An out-of-range value is replaced by the fallback, not clamped: a battery stop level of 150
    // reads as 20, not 100.
    if (!value || *value < low || *value > high) return fallback;
    return static_cast<int>(*value);
}

// A stored whole number is used as it is, even outside 0-23, as readers elsewhere compare it
// with the hour of the day; only a value that does not fit an int falls back.
int Settings::hour(const QString& key, int fallback) const {
    const auto value = m_store.wholeNumber(key);
    // Checked before the cast, which would otherwise change the number: 2147483648 falls back.
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*value);
}
