#pragma once

#include "core/account/EarningsHistory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

// What the earnings plot draws, without drawing it: the last days of the history as a line
// of "earned in the last 24 hours" in unit coordinates (x from 0 at the start of the span to 1
// at now, y from 0 to 1 of the rounded-up maximum), the axis ticks with their labels, and the
// text to show instead when there is nothing to draw.
struct EarningsPlot {
    struct Tick {
        double at = 0; // 0..1 along its axis
        QString label;

        friend bool operator==(const Tick&, const Tick&) = default;
    };

    static constexpr int defaultDays = 30;
    static QString title() {
        return QCoreApplication::translate("EarningsPlot", "Earnings (24h), last 30 days");
    }
    static QString emptyText() {
        return QCoreApplication::translate(
            "EarningsPlot", "No earnings recorded yet — the history fills in while Tarnix runs.");
    }

    QList<QPointF> points;
    double yMax = 0;
    QList<Tick> yTicks;
    QList<Tick> xTicks;
    std::optional<QString> empty;

    static EarningsPlot build(const QList<EarningsSample>& samples, const QDateTime& now,
                              int days = defaultDays);

    // The smallest of 1, 2, 5 × a power of ten that is at least value (and at least 1).
    static qint64 niceCeiling(qint64 value);
};
