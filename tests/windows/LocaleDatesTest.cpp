/*
 * Runs the same date, trust level and sample through the chart and the status rows under four
 * locales, and compares the finished strings.
 */
#include "core/account/AppState.h"
#include "core/windows/EarningsPlot.h"
#include "core/windows/StatusRows.h"
#include "Speaking.h"
#include "TempHome.h"

#include <gtest/gtest.h>

// The dates the owner reads are written as their locale writes them, in their language: the
// earnings axis's days, the attestation's expiry, and the trust level beside it.
TEST(LocaleDates, DaysExpiryAndTrustFollowTheOwnersLocale) {
    // The first day is 28 days before the last, as the earliest axis tick is. The expiry is 2
    // January 2027 at 15:04 throughout, so the two English rows differ in day order and clock
    // style.
    const struct {
        QLocale locale;
        const char* lastDay;
        const char* firstDay;
        const char* expires;
        const char* trust;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Mar 31", "Mar 3", "1/2/27 3:04 PM",
         "hardware-attested"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "Mar 31", "Mar 3", "02/01/2027 15:04",
         "hardware-attested"},
        {QLocale(QLocale::German, QLocale::Germany), "31. März", "3. März", "02.01.27 15:04",
         "hardwaregestützt bescheinigt"},
        {QLocale(QLocale::French, QLocale::France), "31 mars", "3 mars", "02/01/2027 15:04",
         "attesté par le matériel"},
    };
    const QDateTime now(QDate(2026, 3, 31), QTime(12, 0), Qt::UTC);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set before the plot and rows are built, because their labels are made into text at that
        // point, and kept until the end of the round.
        const Speaking speaking(c.locale);
        const EarningsPlot plot = EarningsPlot::build({{now.addDays(-1), 5, 5}}, now);
        ASSERT_FALSE(plot.xTicks.isEmpty());
        EXPECT_EQ(plot.xTicks.last().label.toStdString(), c.lastDay);
        EXPECT_EQ(plot.xTicks.first().label.toStdString(), c.firstDay);

        TempHome home;
        AppState state;
        state.setTrustLevel(TrustLevel::hardwareAttested);
        // No time zone is given, so Qt takes this as local time and the expected 15:04 does not
        // depend on the machine's zone.
        state.setAttestationExpiresAt(QDateTime(QDate(2027, 1, 2), QTime(15, 4)));
        const auto sections = StatusRows::sections(state, "0.1.0");
        // The rows are found by position: the second section holds the trust level at index 1 and
        // the expiry at index 2. The size checks stop the test before an index could run past the
        // end.
        ASSERT_GE(sections.size(), 2);
        const auto& serving = sections[1].items;
        ASSERT_GE(serving.size(), 3);
        EXPECT_EQ(serving[1].value.toStdString(), c.trust);
        EXPECT_EQ(serving[2].value.toStdString(), c.expires);
    }
}
