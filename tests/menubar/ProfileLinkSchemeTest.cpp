/*
 * Stores each look-alike link as the console base URL and opens the profile: a web link must give
 * one URL with the expected host and path, and any other must open nothing.
 */
#include "core/base/Settings.h"
#include "LookAlikeLinks.h"
#include "MenuBarFixture.h"

#include <gtest/gtest.h>

// The profile link is built on the console base URL the owner may have typed.
TEST(ProfileLinkScheme, OnlyAWebConsoleBaseOpensTheProfile) {
    for (const LookAlikeLink& row : lookAlikeLinks()) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row keeps the URLs recorded for one link out of the next check.
        MenuBarFixture f;
        Settings().store().setText(Settings::Key::consoleBaseUrl,
                                   row.link(QStringLiteral("c.test")));
        f.signIn("bob.example.com");
        f.controller().openProfile();
        if (row.web) {
            // Stops the test here if the count is wrong, because the lines below index the first
            // URL.
            ASSERT_EQ(f.presenter.urls.size(), 1);
            EXPECT_EQ(f.presenter.urls[0].host(), QStringLiteral("c.test"));
            EXPECT_EQ(f.presenter.urls[0].path(), QStringLiteral("/u/bob.example.com"));
        } else {
            EXPECT_TRUE(f.presenter.urls.isEmpty())
                << f.presenter.urls.value(0).toString().toStdString();
        }
    }
}
