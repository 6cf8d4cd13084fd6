/*
 * Turns earnings samples into fractions of the two axes. build() keeps the samples within the
 * span, rounds their maximum up to get the vertical scale, then places points and ticks against
 * that scale and the span. Points keep the order of the samples; nothing is sorted here.
 */
#include "core/windows/EarningsPlot.h"

#include <cmath>
#include <QCoreApplication>
#include <QLocale>

namespace {

constexpr int xTickEveryDays = 7;
constexpr int yTickCount = 2; // 0, half, full

} // namespace

// Tries 1, 2, 5, 10, 20, 50 and so on, so 130 gives 200. Zero gives 1, which lets build() divide
// by the result.
qint64 EarningsPlot::niceCeiling(qint64 value) {
    qint64 power = 1;
    while (true) {
        for (const qint64 step : {1, 2, 5})
            if (step * power >= value) return step * power;
        // Keeps 5 * power within qint64 in the next round; a value beyond that comes back
        // unrounded.
        if (power > std::numeric_limits<qint64>::max() / 100) return value;
        power *= 10;
    }
}

EarningsPlot EarningsPlot::build(const QList<EarningsSample>& samples, const QDateTime& now,
                                 int days) {
    EarningsPlot plot;
    const QDateTime begin = now.addDays(-days);
    const double span = static_cast<double>(begin.secsTo(now));
    QList<EarningsSample> shown;
    for (const EarningsSample& s : samples)
        if (s.time >= begin && s.time <= now) shown.append(s);
    // Also stops a span of zero, by which x would be divided below.
    if (shown.isEmpty() || span <= 0) {
        plot.empty = emptyText();
        return plot;
    }
    qint64 top = 0;
    for (const EarningsSample& s : shown)
        top = std::max(top, s.earned24h);
    plot.yMax = static_cast<double>(niceCeiling(top));
    QLocale locale;
    for (int i = 0; i <= yTickCount; ++i) {
        const double value = plot.yMax * i / yTickCount;
        // Half of a ceiling of 1 or 5 is not whole: "0.5" must not read as "0".
        const int decimals = value == std::floor(value) ? 0 : 1;
        plot.yTicks.append(
            {static_cast<double>(i) / yTickCount, locale.toString(value, 'f', decimals)});
    }
    for (const EarningsSample& s : shown) {
        const double x = begin.secsTo(s.time) / span;
        const double y = std::clamp(static_cast<double>(s.earned24h) / plot.yMax, 0.0, 1.0);
        plot.points.append({x, y});
    }
    const QString dayFormat = QCoreApplication::translate(
        "EarningsPlot", "MMM d", "the date format of the day ticks, as QDate::toString reads it");
    // Counting back from now puts the last tick at 1: 30 days give ticks 28, 21, 14, 7 and 0 days
    // back, prepended so that they run left to right.
    for (int back = 0; back <= days; back += xTickEveryDays) {
        const QDateTime day = now.addDays(-back);
        plot.xTicks.prepend({begin.secsTo(day) / span, locale.toString(day.date(), dayFormat)});
    }
    return plot;
}
