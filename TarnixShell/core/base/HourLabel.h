#pragma once

#include <QLocale>
#include <QString>

// The one way an hour of the day (0-23) is written: as the locale writes its short times,
// "9:00 AM" in the United States, "09:00" in Germany.
QString hourLabel(int hour, const QLocale& locale = QLocale());
