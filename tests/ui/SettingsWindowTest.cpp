#include "core/base/Settings.h"
#include "core/windows/PreferencesView.h"
#include "TempHome.h"
#include "ui/PreferencesWidget.h"
#include "ui/SettingsWindowController.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLineEdit>
#include <QTest>

TEST(SettingsWindow, IsOneReusedWindowSharingTheFormsModel) {
    TempHome home;
    PreferencesView preferences({});
    QWidget* presented = nullptr;
    SettingsWindowController settings(preferences, [&](QWidget* window) { presented = window; });
    EXPECT_EQ(settings.window(), nullptr) << "nothing is built before it is asked for";

    settings.show();
    QWidget* window = settings.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(presented, window);
    EXPECT_EQ(window->windowTitle(), "Tarnix Settings");
    window->close();
    settings.show();
    EXPECT_EQ(settings.window(), window);

    // An edit in the window reaches the settings and any other form over the same model.
    PreferencesWidget tab(preferences);
    const auto fields = window->findChildren<QLineEdit*>();
    ASSERT_FALSE(fields.isEmpty());
    QTest::keyClicks(fields[0], QStringLiteral("studio"));
    EXPECT_EQ(Settings().machineLabel(), "studio");
    EXPECT_EQ(tab.findChildren<QLineEdit*>().at(0)->text(), "studio");

    window->adjustSize();
    EXPECT_EQ(window->findChild<PreferencesWidget*>()->width(),
              SettingsWindowController::contentWidth);
    QDir().mkpath(QStringLiteral("screenshots"));
    window->grab().save(QStringLiteral("screenshots/settings-window.png"));
}
