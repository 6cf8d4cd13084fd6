#include "ui/ModelsViewWidget.h"

#include "core/windows/ModelsView.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

TEST(ModelsViewWidget, ShowsTheEmptyStateAndKeepsTheCustomAddDisabledForBlanks) {
    TempHome home;
    ModelManager::setMemoryQuery([] { return std::optional<quint64>(16ULL << 30); });
    ModelManager manager;
    ModelsView view(manager, {});
    ModelsViewWidget widget(view);
    widget.resize(540, 1400);

    QStringList texts;
    for (const auto* label : widget.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(ModelsView::noModelsText));
    EXPECT_TRUE(texts.contains(ModelsView::scheduleEmptyText));
    EXPECT_TRUE(texts.contains(QStringLiteral("recommended")));

    auto* field = widget.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), ModelsView::customPlaceholder);
    QPushButton* add = nullptr;
    for (auto* button : field->parentWidget()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Add")) add = button;
    ASSERT_NE(add, nullptr);
    QTest::keyClicks(field, QStringLiteral("  "));
    EXPECT_FALSE(add->isEnabled());
    QTest::keyClicks(field, QStringLiteral("mlx-community/x"));
    EXPECT_EQ(view.customNSID(), QStringLiteral("  mlx-community/x"));
    EXPECT_TRUE(add->isEnabled());

    QDir().mkpath(QStringLiteral("screenshots"));
    widget.grab().save(QStringLiteral("screenshots/models-tab.png"));
    ModelManager::setMemoryQuery({});
}
