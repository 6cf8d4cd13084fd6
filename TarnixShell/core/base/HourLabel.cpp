#include "core/base/HourLabel.h"

#include <QLocale>
#include <QTime>

QString hourLabel(int hour, const QLocale& locale) {
    const QTime time(((hour % 24) + 24) % 24, 0);
    // The C locale's short time carries seconds; servers often run under LANG=C.
    if (locale.language() == QLocale::C) return time.toString(QStringLiteral("HH:mm"));
    return locale.toString(time, QLocale::ShortFormat);
}
