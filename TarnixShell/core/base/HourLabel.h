#pragma once

#include <QString>

// The one way an hour of the day (0-23) is written: "12:00 AM", "9:00 AM", "1:00 PM".
QString hourLabel(int hour);
