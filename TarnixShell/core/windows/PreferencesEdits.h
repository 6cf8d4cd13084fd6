#pragma once

#include "core/base/Settings.h"

#include <optional>
#include <QObject>

// What every settings form of the application shares: the serving hours being edited until
// their apply stores them, and the apply under way. Each form shows the one edit, so an edit
// made in one is applied from any; and while one apply restarts the agent no form starts
// another that would race it.
class PreferencesEdits : public QObject {
    Q_OBJECT
public:
    struct Schedule {
        bool limited = false;
        int start = Settings::defaultIdleStart;
        int end = Settings::defaultIdleEnd;
        friend bool operator==(const Schedule&, const Schedule&) = default;
    };
    enum class Section { machineName, network, schedule };

    using QObject::QObject;

    const std::optional<Schedule>& schedule() const { return m_schedule; }
    void setSchedule(std::optional<Schedule> schedule);
    const std::optional<Section>& applying() const { return m_applying; }
    void setApplying(std::optional<Section> section);

signals:
    void changed();

private:
    std::optional<Schedule> m_schedule;
    std::optional<Section> m_applying;
};
