/*
 * Checks two display rules that depend only on their arguments, so no window or fixture is needed.
 * The first maps an update status to the rows to draw and the action each one triggers; the second
 * decides whether the About tab shows a notice.
 */
#include "core/windows/UpdateControl.h"

#include "core/windows/AboutTab.h"

#include <gtest/gtest.h>

TEST(UpdateControl, ShowsOneRowSetPerStatus) {
    using Row = UpdateControl::Row;
    using Kind = Row::Kind;
    using Action = UpdateControl::Action;
    // The status carries one text whose meaning depends on its kind: a version in most rows, the
    // reason when the update failed. A required or running update offers no button, while a
    // failure gives two rows, the reason and a retry that starts the same install action.
    const struct {
        UpdateStatus status;
        QList<Row> rows;
    } cases[] = {
        {{UpdateStatus::Kind::available, "1.2.0"},
         {{Kind::button, "Update to 1.2.0\u2026", {}, Action::installUpdate}}},
        {{UpdateStatus::Kind::required, "2.0.0"},
         {{Kind::secondaryText,
           "Update required (2.0.0) \u2014 installing\u2026",
           {},
           Action::none}}},
        {{UpdateStatus::Kind::updating, "1.2.0"},
         {{Kind::secondaryText, "Updating to 1.2.0\u2026", {}, Action::none}}},
        {{UpdateStatus::Kind::failed, "the update is not signed"},
         {{Kind::labelled, "Update", "the update is not signed", Action::none},
          {Kind::button, "Retry update", {}, Action::installUpdate}}},
        {{UpdateStatus::Kind::upToDate, {}},
         {{Kind::button, "Check for updates\u2026", {}, Action::checkForUpdates}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status.kind));
        EXPECT_EQ(UpdateControl::rows(c.status), c.rows);
    }
}

TEST(AboutTab, ShowsANoticeOnlyWhenItHasText) {
    // A missing notice and an empty one are treated alike.
    EXPECT_FALSE(AboutTab::showsNotice(std::nullopt));
    EXPECT_FALSE(AboutTab::showsNotice(QString()));
    EXPECT_TRUE(AboutTab::showsNotice(QStringLiteral("Maintenance tonight")));
}
