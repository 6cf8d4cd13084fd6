/*
 * Writes an hour on the 12-hour clock; 0 and 12 both reduce to 0, shown as 12.
 */
#include "core/base/HourLabel.h"

QString hourLabel(int hour) {
    const int onClock = ((hour % 12) + 12) % 12;
    const bool morning = hour < 12;
    return QStringLiteral("%1:00 %2")
        .arg(onClock == 0 ? 12 : onClock)
        .arg(morning ? QStringLiteral("AM") : QStringLiteral("PM"));
}
