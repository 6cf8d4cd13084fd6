/*
 * Checks how earnings samples become a chart in unit coordinates, with x running over the last
 * thirty days and y scaled to a rounded maximum, and how the agent log view filters its lines.
 * Both are tested through plain values, without widgets. The chart takes the current time as an
 * argument, so a fixed date gives fixed points and labels.
 */
#include "core/windows/EarningsPlot.h"

#include "core/windows/AgentLogView.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QLocale>

namespace {
const QDateTime now(QDate(2026, 3, 31), QTime(12, 0), Qt::UTC);
}

// The result is the smallest 1, 2 or 5 times a power of ten that is not below the value: 11 gives
// 20, 201 gives 500. Zero and negative values give 1, so the axis never has zero height.
TEST(EarningsPlot, NiceCeiling) {
    const std::pair<qint64, qint64> cases[] = {{0, 1},   {1, 1},      {3, 5},     {7, 10},
                                               {10, 10}, {11, 20},    {199, 200}, {201, 500},
                                               {-4, 1},  {1234, 2000}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(EarningsPlot::niceCeiling(value), expected) << value;
}

TEST(EarningsPlot, LastThirtyDaysInUnitCoordinates) {
    // The expected month names and numbers are written for the C locale.
    QLocale::setDefault(QLocale::c());
    const QList<EarningsSample> samples{
        {now.addDays(-40), 999, {}}, // outside the span: neither drawn nor scaling the axis
        {now.addDays(-30), 0, {}},   {now.addDays(-15), 150, 10}, {now, 75, {}},
        {now.addSecs(60), 5000, {}}, // from a clock that ran ahead: not drawn
    };
    const EarningsPlot plot = EarningsPlot::build(samples, now);
    EXPECT_FALSE(plot.empty);
    EXPECT_EQ(plot.yMax, 200);
    // The largest sample in the span is 150, so the axis ends at 200: 150 / 200 = 0.75 and 75 /
    // 200 = 0.375. Fifteen days back out of thirty gives x = 0.5, and a sample exactly thirty days
    // old still counts, at x = 0.
    EXPECT_EQ(plot.points, (QList<QPointF>{{0, 0}, {0.5, 0.75}, {1, 0.375}}));
    EXPECT_EQ(plot.yTicks, (QList<EarningsPlot::Tick>{{0, "0"}, {0.5, "100"}, {1, "200"}}));
    const EarningsPlot small = EarningsPlot::build({{now.addDays(-1), 1, 1}}, now);
    EXPECT_EQ(small.yTicks, (QList<EarningsPlot::Tick>{{0, "0"}, {0.5, "0.5"}, {1, "1"}}))
        << "a half tick is not rounded to a whole credit";
    ASSERT_EQ(plot.xTicks.size(), 5);
    EXPECT_EQ(plot.xTicks.last(), (EarningsPlot::Tick{1, "Mar 31"}));
    // Five ticks ending on Mar 31 and starting 28 days earlier are a week apart.
    EXPECT_EQ(plot.xTicks.first().label, "Mar 3");
    for (const auto& tick : plot.xTicks) {
        EXPECT_GE(tick.at, 0);
        EXPECT_LE(tick.at, 1);
    }
    QLocale::setDefault(QLocale::system());
}

// The empty member holds the message to show, and has no value when there is something to draw. A
// sample 31 days old is outside the span, so it counts the same as no samples.
TEST(EarningsPlot, NothingToDrawSaysSo) {
    for (const auto& samples :
         {QList<EarningsSample>{}, QList<EarningsSample>{{now.addDays(-31), 5, {}}}}) {
        const EarningsPlot plot = EarningsPlot::build(samples, now);
        EXPECT_EQ(plot.empty, EarningsPlot::emptyText());
        EXPECT_TRUE(plot.points.isEmpty());
    }
    const EarningsPlot zero = EarningsPlot::build({{now, 0, {}}}, now);
    EXPECT_EQ(zero.yMax, 1) << "an all-zero history still has an axis";
    EXPECT_EQ(zero.points, QList<QPointF>{QPointF(1, 0)});
}

TEST(AgentLogView, SearchNarrowsAndCopyTakesWhatIsShown) {
    AgentLogView view;
    EXPECT_EQ(view.placeholder(), AgentLogView::noLog());
    EXPECT_EQ(view.copyText(), "");
    view.setLines({"INFO started", "ERROR model gone", "info ready"});
    EXPECT_EQ(view.summary(), "3 lines");
    // The query is trimmed and matched without regard to case, so it finds both "INFO started" and
    // "info ready".
    view.setQuery(" info ");
    EXPECT_EQ(view.visibleLines(), (QStringList{"INFO started", "info ready"}));
    EXPECT_EQ(view.copyText(), "INFO started\ninfo ready\n");
    EXPECT_EQ(view.summary(), "2 of 3 lines");
    EXPECT_EQ(view.placeholder(), "");
    view.setQuery("panic");
    EXPECT_EQ(view.placeholder(), "No line matches “panic”.");
    EXPECT_EQ(view.copyText(), "");

    TempHome home;
    home.write(".tarnix/logs/agent-stderr.log", "one\ntwo\n");
    // The old query would hide both lines of the reloaded file.
    view.setQuery({});
    view.reload();
    EXPECT_EQ(view.visibleLines(), (QStringList{"one", "two"}));
}
