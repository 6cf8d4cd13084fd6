#include "core/base/HourLabel.h"

#include <QLocale>
#include <QTime>

QString hourLabel(int hour, const QLocale& locale) {
    return locale.toString(QTime(((hour % 24) + 24) % 24, 0), QLocale::ShortFormat);
}
