#include "core/base/Settings.h"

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

// A stored whole number is used as it is, even outside 0-23, as readers elsewhere compare it
// with the hour of the day; only a value that does not fit an int falls back.
int Settings::hour(const QString& key, int fallback) const {
    const auto value = m_store.wholeNumber(key);
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*value);
}
