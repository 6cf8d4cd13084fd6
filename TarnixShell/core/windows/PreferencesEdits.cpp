/*
 * Holds the shared edit state and signals each set, even one that changes nothing.
 */
#include "core/windows/PreferencesEdits.h"

void PreferencesEdits::setSchedule(std::optional<Schedule> schedule) {
    m_schedule = schedule;
    emit changed();
}

void PreferencesEdits::setApplying(std::optional<Section> section) {
    m_applying = section;
    emit changed();
}
