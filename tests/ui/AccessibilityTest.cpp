#include "core/account/AppState.h"
#include "core/maintenance/UpdateSource.h"
#include "core/models/ModelManager.h"
#include "core/windows/ModelsView.h"
#include "core/windows/PreferencesView.h"
#include "RunTask.h"
#include "TempHome.h"
#include "ui/MainWindowController.h"
#include "ui/ModelsViewWidget.h"
#include "ui/SettingsWindowController.h"
#include "ui/WelcomeWindowController.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QCheckBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString qwen = QStringLiteral("mlx-community/Qwen2.5-0.5B-Instruct-4bit");

class FakeUpdater : public UpdateSource {
public:
    UpdateStatus status() const override { return {UpdateStatus::Kind::available, "0.2.0"}; }
    std::optional<QString> notice() const override { return std::nullopt; }
    QCoro::Task<> check(bool) override { co_return; }
    QCoro::Task<> apply() override { co_return; }
};

bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

// Walks the accessibility tree an assistive technology reads, below one window, and lists
// the shown controls that carry no name. On Linux a combo box's name is its current item, so
// what names the box is a label pointing at it.
void collectUnnamed(QAccessibleInterface* node, QStringList& unnamed, int& controls) {
    if (!node || node->state().invisible) return;
    if (isControl(node->role())) {
        ++controls;
        const QString name = node->text(QAccessible::Name).trimmed();
        const bool labelled = !node->relations(QAccessible::Label).isEmpty();
        if (node->role() == QAccessible::ComboBox ? !labelled : name.isEmpty())
            unnamed << QStringLiteral("%1 (role %2, tooltip \"%3\")")
                           .arg(QString::fromLatin1(node->object()->metaObject()->className()))
                           .arg(node->role())
                           .arg(node->text(QAccessible::Description));
    }
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed, controls);
}

void expectEveryControlNamed(QWidget* window, int atLeast) {
    QStringList unnamed;
    int controls = 0;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed, controls);
    EXPECT_EQ(unnamed, QStringList());
    EXPECT_GE(controls, atLeast) << "the walk reached the controls";
}

void settle() {
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
}

struct MainWindowFixture {
    MainWindowFixture() {
        home.write(".config/tarnix/TarnixShell.json",
                   QStringLiteral(R"({"scheduleLimited": true, "inferenceModels": "%1"})")
                       .arg(qwen)
                       .toUtf8());
        ModelManager::setMemoryQuery([] { return std::optional<quint64>(16ULL << 30); });
        state.setSession(PersistedSession{"did:plc:7xq", "owner.test", QStringLiteral("k"), {}});
        runTask(manager.refresh());
    }
    ~MainWindowFixture() { ModelManager::setMemoryQuery({}); }

    TempHome home;
    AppState state;
    FakeUpdater updater;
    PreferencesView preferences{{}};
    ModelManager manager;
    ModelsView models{manager, {}};
    MainWindowController controller{
        state, updater, preferences, [this] { return new ModelsViewWidget(models); }, {}, "0.1.0"};
};

} // namespace

TEST(Keyboard, MainWindowTabsAreReachableAndSwitchable) {
    MainWindowFixture f;
    f.controller.show();
    QWidget* window = f.controller.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    struct Press {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    };
    const Press presses[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+PgDown", Qt::Key_PageDown, Qt::ControlModifier, 2},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 3},
        {"Ctrl+Tab wraps to the first", Qt::Key_Tab, Qt::ControlModifier, 0},
        {"Ctrl+PgUp wraps to the last", Qt::Key_PageUp, Qt::ControlModifier, 3},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, 1},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        QTest::keyClick(window, press.key, press.modifiers);
        EXPECT_EQ(f.controller.currentTab(), press.tab);
    }

    // Each tab is a stop of the Tab chain, and Space on it opens it.
    auto* toolbar = window->findChild<QToolBar*>();
    const auto actions = toolbar->actions();
    for (int index = 0; index < actions.size(); ++index) {
        QWidget* button = toolbar->widgetForAction(actions[index]);
        ASSERT_TRUE(button->focusPolicy() & Qt::TabFocus) << index;
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(f.controller.currentTab(), index);
    }
}

TEST(Accessibility, EveryShownControlHasAName) {
    {
        SCOPED_TRACE("main window");
        MainWindowFixture f;
        f.controller.show();
        for (int tab = 0; tab < 4; ++tab) {
            SCOPED_TRACE(tab);
            f.controller.selectTab(tab);
            settle();
            if (tab == 1) {
                // The per-model hours show once a model has its own.
                auto* custom = f.controller.window()->findChild<QCheckBox*>();
                ASSERT_NE(custom, nullptr);
                custom->setChecked(true);
                settle();
            }
            expectEveryControlNamed(f.controller.window(), 4);
        }
    }
    {
        SCOPED_TRACE("settings window");
        TempHome home;
        home.write(".config/tarnix/TarnixShell.json", R"({"scheduleLimited": true})");
        PreferencesView preferences({});
        SettingsWindowController settings(preferences);
        settings.show();
        expectEveryControlNamed(settings.window(), 8);
    }
    {
        SCOPED_TRACE("welcome wizard");
        TempHome home;
        AppState state;
        state.setSession(PersistedSession{"did:plc:x", "owner.test", {}, {}});
        const QStringList models{qwen};
        WelcomeView::Sources sources;
        sources.models = [&] { return models; };
        sources.modelsBusy = [] { return false; };
        sources.modelsError = [] { return std::optional<QString>(); };
        sources.refreshModels = []() -> QCoro::Task<> { co_return; };
        sources.toggleModel = [](QString) -> QCoro::Task<> { co_return; };
        sources.startAgent = []() -> QCoro::Task<> { co_return; };
        sources.isServing = [] { return false; };
        sources.applyMachineName = []() -> QCoro::Task<> { co_return; };
        WelcomeWindowController wizard(
            state, [&] { return sources; }, {}, WelcomePolicy{},
            home.file(QStringLiteral("no-script.sh")));
        wizard.show();
        ASSERT_TRUE(runTask(wizard.view()->refresh()));
        settle();
        expectEveryControlNamed(wizard.window(), 5);
    }
}
