/*
 * Tests two views fed by files under the home folder: the earnings plot and the agent log window.
 * The plot reads its history again when AppState emits statusRead, so the test writes the file
 * first and then emits the signal by hand. The log window is opened through the status tab's
 * button, then filtered and copied.
 */
#include "core/account/AppState.h"
#include "ManualClock.h"
#include "TempHome.h"
#include "ui/AgentLogWindow.h"
#include "ui/EarningsPlotWidget.h"
#include "ui/StatusTabWidget.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Fixed, so that the history rows and the plot's ManualClock share the same end point.
const QDateTime now(QDate(2026, 3, 31), QTime(12, 0), Qt::UTC);

// Thirty days of a machine that earns more on weekdays and had one quiet day.
void writeMonth(const TempHome& home) {
    QByteArray text;
    // Counts down from 720 to 0 in steps of 3, oldest row first, which gives 720 / 3 + 1 = 241
    // rows.
    for (int hour = 30 * 24; hour >= 0; hour -= 3) {
        const QDateTime at = now.addSecs(-hour * 3600);
        // Integer division makes hours 288 to 311 the quiet day. Elsewhere the sine term, cut
        // towards zero, keeps the value between 61 and 179: hour 0 gives 120 and hour 30 gives 120
        // + 59 = 179.
        const qint64 earned =
            hour / 24 == 12 ? 0 : 120 + static_cast<qint64>(60 * std::sin(hour / 20.0));
        text +=
            QByteArray::number(at.toSecsSinceEpoch()) + "\t" + QByteArray::number(earned) + "\t\n";
    }
    home.write(".config/tarnix/earnings-history.tsv", text);
}

QPushButton* buttonTitled(const QWidget& root, const QString& title) {
    for (auto* candidate : root.findChildren<QPushButton*>())
        if (candidate->text() == title) return candidate;
    return nullptr;
}

} // namespace

TEST(EarningsPlotWidget, DrawsTheHistoryAndFollowsEachStatusRead) {
    TempHome home;
    ManualClock clock(now);
    AppState state;
    EarningsPlotWidget plot(state, EarningsHistory::standardPath(), clock);
    EXPECT_EQ(plot.plot().empty, EarningsPlot::emptyText());

    writeMonth(home);
    emit state.statusRead(5, std::nullopt);
    EXPECT_EQ(plot.plot().points.size(), 241);
    // The highest row is 179, so the axis ends above it at a round 200.
    EXPECT_EQ(plot.plot().yMax, 200);

    // The same plot on a light and a dark palette, for a person to compare.
    QDir().mkpath(QStringLiteral("screenshots"));
    for (const bool dark : {false, true}) {
        QPalette palette = QApplication::palette();
        if (dark) {
            palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
            palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        }
        plot.setPalette(palette);
        plot.setAutoFillBackground(true);
        plot.resize(500, 190);
        const QImage image = plot.grab().toImage();
        EXPECT_TRUE(image.save(QStringLiteral("screenshots/earnings-plot-%1.png")
                                   .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        EXPECT_EQ(image.pixelColor(2, 2), palette.color(QPalette::Window));
    }
}

TEST(AgentLogWindow, TheStatusTabOpensTheLogWithSearchAndCopy) {
    TempHome home;
    home.write(".tarnix/logs/agent-stderr.log", "INFO started\nERROR model gone\ninfo ready\n");
    AppState state;
    StatusTabWidget tab(state, "0.1.0", {});
    QPushButton* open = buttonTitled(tab, "Agent log\u2026");
    ASSERT_TRUE(open);
    open->click();
    AgentLogWindow* log = tab.agentLog();
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->isVisible());
    // The view does not show the newline that ends the file as an extra empty line.
    EXPECT_EQ(log->text()->toPlainText(), "INFO started\nERROR model gone\ninfo ready");

    log->findChild<QLineEdit*>()->setText("error");
    EXPECT_EQ(log->text()->toPlainText(), "ERROR model gone");
    log->copy();
    // The lower-case search found the upper-case word, and the copied line ends in a newline that
    // the view leaves out.
    EXPECT_EQ(QApplication::clipboard()->text(), "ERROR model gone\n");

    open->click();
    EXPECT_EQ(tab.agentLog(), log) << "one window, brought forward again";
}
