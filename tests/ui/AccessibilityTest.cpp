/*
 * Checks that the windows can be used by keyboard and read by assistive technology. One test
 * drives the main window with key presses. Another builds the main, settings and welcome windows
 * in this process and walks Qt's own accessibility tree. The last starts the built application on
 * a private bus and display and walks the tree it publishes over AT-SPI, as a screen reader would.
 * Both walks follow the same rule: a shown control needs a name, and a combo box needs a label.
 */
#include "AtSpiBus.h"
#include "core/account/AppState.h"
#include "core/maintenance/UpdateSource.h"
#include "core/models/ModelManager.h"
#include "core/windows/ModelsView.h"
#include "core/windows/PreferencesView.h"
#include "IdleWelcomeSources.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"
#include "TempHome.h"
#include "ui/MainWindowController.h"
#include "ui/ModelsViewWidget.h"
#include "ui/SettingsWindowController.h"
#include "ui/WelcomeWindowController.h"
#include "Xvfb.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString qwen = QStringLiteral("mlx-community/Qwen2.5-0.5B-Instruct-4bit");

// Offers version 0.2.0 while the fixture gives its controller "0.1.0", so the window is built with
// an update to show.
class FakeUpdater : public UpdateSource {
public:
    UpdateStatus status() const override { return {UpdateStatus::Kind::available, "0.2.0"}; }
    std::optional<QString> notice() const override { return std::nullopt; }
    QCoro::Task<UpdateCheck> check(bool) override { co_return UpdateCheck::answered; }
    QCoro::Task<> apply() override { co_return; }
};

// The roles a user operates. A role left out here is neither counted nor checked for a name,
// though the walk still goes on to its children.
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
    // An invisible node ends the walk for everything below it, so the pages of tabs that are not
    // open are not judged.
    if (!node || node->state().invisible) return;
    if (isControl(node->role())) {
        ++controls;
        const QString name = node->text(QAccessible::Name).trimmed();
        const bool labelled = !node->relations(QAccessible::Label).isEmpty();
        // A combo box showing "English" with no label is listed although its name is not empty; a
        // button is listed when its name is blank.
        if (node->role() == QAccessible::ComboBox ? !labelled : name.isEmpty())
            unnamed << QStringLiteral("%1 (role %2, tooltip \"%3\")")
                           .arg(QString::fromLatin1(node->object()->metaObject()->className()))
                           .arg(node->role())
                           .arg(node->text(QAccessible::Description));
    }
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed, controls);
}

// `atLeast` guards against an empty pass: a walk that found no controls would also find none
// unnamed.
void expectEveryControlNamed(QWidget* window, int atLeast) {
    QStringList unnamed;
    int controls = 0;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed, controls);
    EXPECT_EQ(unnamed, QStringList());
    EXPECT_GE(controls, atLeast) << "the walk reached the controls";
}

void settle() {
    // The condition never holds, so the event loop runs for the full 50 ms and pending layout and
    // show events are handled.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
}

// Members are built in the order they stand and destroyed in reverse. The home comes first so that
// the others are built with the environment already redirected, and the controller last because it
// uses the objects above it. The constructor's body runs after all of them, so its settings file
// is there only for what is read later.
struct MainWindowFixture {
    MainWindowFixture() {
        home.write(".config/tarnix/TarnixShell.json",
                   QStringLiteral(R"({"scheduleLimited": true, "inferenceModels": "%1"})")
                       .arg(qwen)
                       .toUtf8());
        // The query belongs to the class, not to one manager. It reports 16 GiB whatever the
        // machine has, and the destructor clears it so that later tests do not inherit it.
        ModelManager::setMemoryQuery([] { return std::optional<quint64>(16ULL << 30); });
        state.setSession(PersistedSession{"did:plc:7xq", "owner.test", QStringLiteral("k"), {}});
        // Drives the event loop until the refresh is done, so the models are loaded before a
        // window is shown.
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

// A sanitized build of the application takes some seconds to show its window.
constexpr std::chrono::seconds appStart(30);

// The roles a screen reader announces as something to operate, as AT-SPI names them.
const QStringList atSpiControls{
    "push button", "toggle button", "check box",     "radio button", "combo box",
    "spin button", "text",          "password text", "slider",       "page tab",
};

// Below a shown object of the accessibility tree, the shown controls and those without a name. A
// combo box reads as its current item, so what names it is a label pointing at it.
void collectUnnamed(const AtSpiBus& a11y, const AtSpiNode& node, QStringList& unnamed,
                    QStringList& shown) {
    // Judges only what lies below `node`, never `node` itself. `shown` gathers the object paths of
    // the controls in tree order, which lets a caller tell one page from another.
    for (const AtSpiNode& child : a11y.children(node)) {
        // A hidden child is skipped together with all it contains.
        if (!a11y.has(child, AtSpiBus::State::visible)) continue;
        const QString role = a11y.roleName(child);
        if (atSpiControls.contains(role)) {
            shown << child.path;
            const bool named =
                role == "combo box" ? a11y.labelled(child) : !a11y.name(child).trimmed().isEmpty();
            if (!named) unnamed << role + QStringLiteral(" at ") + child.path;
        }
        collectUnnamed(a11y, child, unnamed, shown);
    }
}

// The application's window with this title, among the windows the registry knows.
std::optional<AtSpiNode> frameTitled(const AtSpiBus& a11y, const QString& title) {
    // The registry's desktop holds applications, and each application holds its windows, so two
    // levels are enough. An application that has not registered yet simply yields nothing, and the
    // caller asks again.
    for (const AtSpiNode& application : a11y.children(AtSpiBus::desktop()))
        for (const AtSpiNode& frame : a11y.children(application))
            if (a11y.name(frame) == title) return frame;
    return std::nullopt;
}

// The buttons of the window's tool bar: the tabs.
QList<AtSpiNode> tabsOf(const AtSpiBus& a11y, const AtSpiNode& node) {
    // Searches depth first and takes the first tool bar that has controls. One without any returns
    // an empty list, which a caller further up treats as not found and so goes on to the next
    // branch.
    for (const AtSpiNode& child : a11y.children(node)) {
        if (a11y.roleName(child) == "tool bar") {
            QList<AtSpiNode> tabs;
            for (const AtSpiNode& button : a11y.children(child))
                if (atSpiControls.contains(a11y.roleName(button))) tabs << button;
            return tabs;
        }
        if (const auto tabs = tabsOf(a11y, child); !tabs.isEmpty()) return tabs;
    }
    return {};
}

} // namespace

TEST(Keyboard, MainWindowTabsAreReachableAndSwitchable) {
    MainWindowFixture f;
    f.controller.show();
    QWidget* window = f.controller.window();
    // Key presses are sent only once the window is active, since shortcuts depend on that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    struct Press {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    };
    // Each row starts from the tab the row before reached: 0, then 1, 2, 3, 0, 3, 2, 1. Rows
    // cannot be reordered or dropped without working out the expected tabs again. Shift+Tab is
    // sent as Key_Backtab, the key Qt reports for it.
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
    // The presses above end on tab 1, so starting at 0 makes every Space a real switch: 1 to 0,
    // then 1, 2 and 3. A button that ignored Space would leave the old index and fail.
    for (int index = 0; index < actions.size(); ++index) {
        QWidget* button = toolbar->widgetForAction(actions[index]);
        ASSERT_TRUE(button->focusPolicy() & Qt::TabFocus) << index;
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(f.controller.currentTab(), index);
    }
}

// Each window has its own block, so it and its temporary home are gone before the next home is set
// up.
TEST(Accessibility, EveryShownControlHasAName) {
    {
        SCOPED_TRACE("main window");
        MainWindowFixture f;
        f.controller.show();
        for (int tab = 0; tab < 4; ++tab) {
            SCOPED_TRACE(tab);
            f.controller.selectTab(tab);
            // Lets the newly chosen page be shown and laid out first, as the walk skips what is
            // still invisible.
            settle();
            if (tab == 1) {
                // The per-model hours show once a model has its own.
                auto* custom = f.controller.window()->findChild<QCheckBox*>();
                // Ticking the box brings up further controls, which then need names as well.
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
        // The sources refer to `state` and `models`, and the wizard's callback refers to
        // `sources`; all three stand before the wizard so that they outlive it.
        const WelcomeView::Sources sources = idleWelcomeSources(state, models);
        WelcomeWindowController wizard(
            state, [&] { return sources; }, {}, WelcomePolicy{},
            home.file(QStringLiteral("no-script.sh")));
        wizard.show();
        // Tests only that the refresh finished before the deadline, not what it returned.
        ASSERT_TRUE(runTask(wizard.view()->refresh()));
        settle();
        expectEveryControlNamed(wizard.window(), 5);
    }
}

// The running application as a screen reader meets it: over the accessibility bus of the
// session, every tab of the main window and every control shown on each tab has a name, and
// the tabs take keyboard focus.
TEST(Accessibility, AScreenReaderFindsEveryControlOfTheMainWindowNamed) {
    // The bus and the display are declared before the application's process, so they are still
    // there while it shuts down.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    Xvfb x;
    ASSERT_FALSE(x.display().isEmpty());
    TempHome home;
    // The session and the settings are written before the application starts, so it finds them on
    // its first read.
    home.write(".tarnix/session.json",
               QJsonDocument(
                   QJsonObject{{"did", "did:plc:7xq"}, {"handle", "owner.test"}, {"apiKey", "k"}})
                   .toJson());
    home.write(".config/tarnix/TarnixShell.json",
               QJsonDocument(
                   QJsonObject{{"consoleBaseUrl", "http://127.0.0.1:9"}, {"scheduleLimited", true}})
                   .toJson());
    const QString runtime = home.file(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    AtSpiBus a11y(bus, runtime);
    ASSERT_FALSE(a11y.address().isEmpty()) << a11y.error().toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These would let the desktop running the tests choose another platform, scale or theme for
    // the application.
    for (const char* name : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "WAYLAND_DISPLAY",
                             "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME", "DESKTOP_SESSION"})
        env.remove(name);
    env.insert("DISPLAY", x.display());
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    // Without this, Qt on Linux publishes its tree only when the session says that assistive
    // technology is in use.
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
    ASSERT_TRUE(app.waitForStarted());
    // Runs on every way out from here, including a failed assertion, so the application is not
    // left running. It gets 30 times 1000 ms to end after the request.
    const auto quit = qScopeGuard([&] {
        app.terminate();
        EXPECT_TRUE(app.waitForFinished(appStart.count() * 1000));
    });

    std::optional<AtSpiNode> window;
    // waitUntil calls the condition once more after its loop, so `window` holds the result of the
    // very call whose outcome is asserted, and can be dereferenced below.
    ASSERT_TRUE(waitUntil(
        [&] { return (window = frameTitled(a11y, MainWindowController::title)).has_value(); },
        appStart))
        << "the main window appears on the accessibility bus";
    const QList<AtSpiNode> tabs = tabsOf(a11y, *window);
    ASSERT_EQ(tabs.size(), 4);
    QList<QStringList> pages;
    for (const AtSpiNode& tab : tabs) {
        const QString name = a11y.name(tab);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(a11y.has(tab, AtSpiBus::State::focusable));
        // The tab that is already open is read as it stands; the others are pressed.
        if (!a11y.has(tab, AtSpiBus::State::checked)) {
            ASSERT_TRUE(a11y.press(tab));
        }
        // The press is answered by another process, so the new state is polled for rather than
        // read at once.
        ASSERT_TRUE(waitUntil([&] { return a11y.has(tab, AtSpiBus::State::checked); }))
            << "the tab opens when pressed";
        QStringList unnamed;
        QStringList shown;
        collectUnnamed(a11y, *window, unnamed, shown);
        EXPECT_EQ(unnamed, QStringList());
        // The lists hold object paths of visible controls. If the second tab were checked but the
        // first page stayed up, its list would equal the first one and fail here, though every
        // control had a name.
        EXPECT_FALSE(pages.contains(shown)) << "the tab shows its own page";
        pages.append(shown);
    }
}
