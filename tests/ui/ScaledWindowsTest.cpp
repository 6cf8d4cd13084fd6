/*
 * Puts the application's windows on the real screen with sample data and checks by geometry that
 * controls can be reached and that texts are not cut. A test prepares the home and the state,
 * shows a window, lets it settle and calls expectUsable(); all but the translated settings test
 * then save a screenshot. Settling has to come before measuring, because sizes are final only once
 * the pending layout events have run. Limits are taken from the current screen, not from fixed
 * numbers, so the same checks serve at each scale factor.
 */
#include "core/account/AppState.h"
#include "core/maintenance/UpdateSource.h"
#include "core/models/ModelManager.h"
#include "core/windows/ModelsView.h"
#include "core/windows/PreferencesView.h"
#include "IdleWelcomeSources.h"
#include "RunTask.h"
#include "Speaking.h"
#include "TempHome.h"
#include "ui/MainWindowController.h"
#include "ui/MenuPanelPresenter.h"
#include "ui/ModelsViewWidget.h"
#include "ui/SettingsWindowController.h"
#include "ui/TrayPresenter.h"
#include "ui/WelcomeWindowController.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// Run by ctest at the scale factors 1, 1.5 and 2 on a 1280×800 screen (see CMakeLists.txt);
// the assertions hold on any screen, so a plain run of the test program checks them too.
namespace {

const QString qwen = QStringLiteral("mlx-community/Qwen2.5-0.5B-Instruct-4bit");
const QString longModel =
    QStringLiteral("someone/a-custom-model-with-a-long-name-that-does-not-fit-a-narrow-row");
// Counted from zero, while the screenshots count from one: this tab's picture is main-window-tab2.
constexpr int modelsTab = 1;

// Reports an available update and a maintenance notice with fixed texts. Its tasks finish without
// waiting for anything, so no test depends on a network.
class FakeUpdater : public UpdateSource {
public:
    UpdateStatus status() const override { return {UpdateStatus::Kind::available, "0.2.0"}; }
    std::optional<QString> notice() const override {
        return QStringLiteral("Scheduled maintenance on Sunday night; the console may be slow.");
    }
    QCoro::Task<UpdateCheck> check(bool) override { co_return UpdateCheck::answered; }
    QCoro::Task<> apply() override { co_return; }
};

// The leading below a line's descenders: a label this much short of its height still shows
// every glyph whole.
constexpr int lineLeading = 2;

// Leaves out the space taken by panels and docks. Qt measures in device-independent pixels, so a
// 1280×800 screen at scale factor 2 is only 640×400 here.
QRect screenRect() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The widget's own area without any window frame, in the same global coordinates as screenRect(),
// so that the two can be compared directly.
QRect globalRect(const QWidget* widget) {
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Climbs from the parent and stops before the window itself. Returns the nearest scroll area, or
// null for a control that no scrolling can move.
QScrollArea* enclosingScrollArea(QWidget* widget, QWidget* window) {
    for (QWidget* parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(parent)) return area;
    return nullptr;
}

// Names a widget in failure messages, with a label's text cut to 40 characters. Widgets that are
// neither button nor label, such as a combo box, get empty quotes.
QString describe(const QWidget* widget) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text().left(40);
    return QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), text);
}

// Every control the owner can see can be brought into view and lies inside the screen, and
// no label or button is cut short by its own size.
void expectUsable(QWidget* window) {
    // frameGeometry() includes the title bar and borders, so a window whose content fits but whose
    // frame hangs over the edge fails too.
    const QRect screen = screenRect();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << "window " << window->frameGeometry().width() << "x" << window->frameGeometry().height()
        << " on a screen of " << screen.width() << "x" << screen.height();
    QList<QWidget*> controls;
    for (auto* w : window->findChildren<QAbstractButton*>())
        controls << w;
    for (auto* w : window->findChildren<QComboBox*>())
        controls << w;
    for (auto* w : window->findChildren<QLineEdit*>())
        controls << w;
    for (QWidget* control : controls) {
        // findChildren() also returns controls on tabs that are not selected and in child windows
        // such as popups. The first are not visible, the second belong to another window; neither
        // is judged here.
        if (!control->isVisible() || control->window() != window) continue;
        SCOPED_TRACE(describe(control).toStdString());
        // Without a scroll area the control has to lie inside the window as it stands.
        QRect visibleArea = globalRect(window);
        if (QScrollArea* area = enclosingScrollArea(control, window)) {
            // The whole control, not only a field's cursor, which is all ensureWidgetVisible()
            // brings into view.
            const QRect box(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
            // Asks for the centre with half the size as margin on each side. The extra 1 makes up
            // for integer division: a control 101 wide gets a margin of 51, not 50, so both edges
            // come into view.
            area->ensureVisible(box.center().x(), box.center().y(), box.width() / 2 + 1,
                                box.height() / 2 + 1);
            // The viewport and not the whole scroll area, because a control under a scroll bar is
            // not in view. The control's position is read again below, after the scrolling has
            // moved it.
            visibleArea = globalRect(area->viewport());
        }
        EXPECT_TRUE(visibleArea.contains(globalRect(control)))
            << "cannot be brought into view: " << globalRect(control).x() << ","
            << globalRect(control).y() << " " << globalRect(control).width() << "x"
            << globalRect(control).height() << " in " << visibleArea.x() << "," << visibleArea.y()
            << " " << visibleArea.width() << "x" << visibleArea.height();
        EXPECT_TRUE(screen.contains(globalRect(control))) << "off the screen";
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // A button that wraps its text has a height that depends on its width, so it is its
            // height that can fall short. For other buttons the width decides.
            if (button->hasHeightForWidth())
                EXPECT_GE(button->height(), button->heightForWidth(button->width()))
                    << "lines cut off";
            else
                EXPECT_GE(button->width(), button->minimumSizeHint().width()) << "title cut short";
        }
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->window() != window) continue;
        SCOPED_TRACE(describe(label).toStdString());
        // With the tolerance of 2, a wrapped label that needs 34 pixels passes at 32 and fails at
        // 31. Labels are checked only for their size, not for being within reach.
        if (label->wordWrap())
            EXPECT_GE(label->height() + lineLeading, label->heightForWidth(label->width()))
                << "lines cut off";
        else
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << "text cut off";
    }
}

// The environment variable chooses the folder, otherwise the build folder is used.
// TARNIX_BUILD_DIR has to be a string literal, because it is joined with the rest of the path at
// compile time.
QString screenshotFolder() {
    const QString folder = qEnvironmentVariableIsSet("TARNIX_SCREENSHOTS")
                               ? qEnvironmentVariable("TARNIX_SCREENSHOTS")
                               : QStringLiteral(TARNIX_BUILD_DIR "/screenshots/scaled");
    QDir().mkpath(folder);
    return folder;
}

// expectUsable() leaves a scroll area wherever its last control was, so each area goes back to the
// top first. Unlike the checks on size, a failure here means that the picture could not be
// written.
void screenshot(QWidget* window, const QString& name) {
    for (auto* area : window->findChildren<QScrollArea*>())
        area->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(window->grab().save(screenshotFolder() + QLatin1Char('/') + name + ".png"));
}

// The condition is never true, so this always waits out the 50 ms while events are handled. The
// result of waitUntil() is of no interest.
void settle() {
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
}

} // namespace

TEST(ScaledWindows, MainWindowEveryTab) {
    TempHome home;
    // The settings file is written before the objects that use it exist, so they find it whenever
    // they first read it.
    home.write(
        ".config/tarnix/TarnixShell.json",
        QStringLiteral(R"({"scheduleLimited": true, "inferenceModels": "%1"})").arg(qwen).toUtf8());
    ModelManager::setMemoryQuery([] { return std::optional<quint64>(16ULL << 30); });
    // An agent that lists two models, one with a long id, fills the Models tab's rows.
    qputenv("TARNIX_PROVIDER_BIN",
            home.script(QStringLiteral("bin/tarnix"),
                        QStringLiteral("echo %1\necho %2\n").arg(qwen, longModel).toUtf8())
                .toUtf8());
    // A guard and not a plain call at the end, since a failed ASSERT returns from the test early.
    // Declared after the home, it runs before the home and its script are removed.
    const auto agentGone = qScopeGuard([] { qunsetenv("TARNIX_PROVIDER_BIN"); });
    AppState state;
    state.setSession(PersistedSession{"did:plc:7xq", "owner.test", QStringLiteral("k"), {}});
    state.setCreditsLast24h(1234);
    FakeUpdater updater;
    PreferencesView preferences({});
    ModelManager manager;
    // Completed before the window is built, so both models are known when the Models tab is
    // created.
    ASSERT_TRUE(runTask(manager.refresh()));
    ModelsView models(manager, {});
    // The function that makes the tab holds a reference to models, so models must be declared
    // before the controller and outlive it.
    MainWindowController controller(
        state, updater, preferences, [&] { return new ModelsViewWidget(models); }, {}, "0.1.0");
    controller.show();
    settle();
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        controller.selectTab(tab);
        settle();
        // The hidden tabs belong to the same window, so only the boxes visible now are ticked. The
        // settle() after this lets the layout follow the change before anything is measured.
        if (tab == modelsTab)
            for (auto* custom : controller.window()->findChildren<QCheckBox*>())
                if (custom->isVisible()) custom->setChecked(true);
        settle();
        expectUsable(controller.window());
        screenshot(controller.window(), QStringLiteral("main-window-tab%1").arg(tab + 1));
    }
    ModelManager::setMemoryQuery({});
}

// Without a tray the main window carries the status menu above its tabs: the window still fits
// the screen, as the menu grows and shrinks, and the owner can resize it.
TEST(ScaledWindows, MainWindowWithTheMenuPanel) {
    TempHome home;
    AppState state;
    FakeUpdater updater;
    PreferencesView preferences({});
    MenuPanelPresenter panel;
    MainWindowController controller(
        state, updater, preferences, [] { return new QLabel(QStringLiteral("Models")); }, {},
        "0.1.0");
    // Set before the window is first shown. The function refers to panel, which is declared ahead
    // of the controller and so outlives it.
    controller.setControlPanel([&] { return panel.createPanel(); });
    MenuModel signedOut;
    signedOut.info("Welcome to Tarnix");
    signedOut.info("Not signed in");
    signedOut.separator();
    signedOut.item("Sign in with ATProto…", MenuModel::Action::signIn);
    signedOut.item("Quit Tarnix", MenuModel::Action::quit);
    MenuModel serving;
    serving.info("Signed in as owner.test");
    serving.separator();
    serving.info("● Serving");
    serving.info("Earned 1,234 credits in the last 24 hours");
    serving.info("Warning: the console did not answer in time; the figures may be old");
    serving.item("Pause serving", MenuModel::Action::stopServing);
    serving.item("Update to 0.1.1…", MenuModel::Action::installUpdate);
    serving.separator();
    serving.item("Send a bug report…", MenuModel::Action::sendBugReport);
    serving.item("Quit Tarnix", MenuModel::Action::quit);
    panel.showMenu(signedOut);
    controller.show();
    settle();
    // The same window goes from the short menu of 5 entries to the long one of 10, separators
    // included, so the panel has to grow while it is on screen.
    for (const auto& [name, menu] : {std::pair{"signed-out", signedOut}, {"serving", serving}}) {
        SCOPED_TRACE(name);
        panel.showMenu(menu);
        settle();
        QWidget* window = controller.window();
        // A window of fixed size has equal minimum and maximum sizes. The strict comparison in
        // both directions proves that neither width nor height is locked.
        EXPECT_LT(window->minimumWidth(), window->maximumWidth()) << "resizable";
        EXPECT_LT(window->minimumHeight(), window->maximumHeight()) << "resizable";
        expectUsable(window);
        screenshot(window, QStringLiteral("main-window-menu-panel-%1").arg(name));
    }
}

TEST(ScaledWindows, SettingsWindowWithTheScheduleOpen) {
    TempHome home;
    home.write(".config/tarnix/TarnixShell.json", R"({"scheduleLimited": true})");
    PreferencesView preferences({});
    SettingsWindowController settings(preferences);
    settings.show();
    settle();
    expectUsable(settings.window());
    screenshot(settings.window(), QStringLiteral("settings-window"));
}

TEST(ScaledWindows, WelcomeWizardAtEachStep) {
    TempHome home;
    AppState state;
    // The steps change this list and the state in place, after the sources have been made from
    // them. Both are declared before the controller so that they outlive it.
    QStringList models;
    const WelcomeView::Sources sources = idleWelcomeSources(state, models);
    WelcomeWindowController controller(
        state, [&] { return sources; }, {}, WelcomePolicy{},
        home.file(QStringLiteral("no-script.sh")));

    struct Step {
        const char* name;
        std::function<void()> enter;
    };
    const Step steps[] = {
        {"1-sign-in", [] {}},
        {"2-model-and-runtime-failure",
         [&] {
             state.setSession(PersistedSession{"did:plc:x", "owner.test", {}, {}});
             models = {qwen, QStringLiteral("someone/a-custom-model-with-a-long-name")};
         }},
        {"3-serve", [&] { home.script(QStringLiteral(".tarnix/python/bin/python"), "exit 0\n"); }},
        {"4-all-set", [&] { state.setServing(true); }},
    };
    controller.show();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.enter();
        // Changing the state or the files is not taken to be enough: the view is refreshed to
        // completion first, so that the window shows the new step when it is measured.
        ASSERT_TRUE(runTask(controller.view()->refresh()));
        settle();
        expectUsable(controller.window());
        // expectUsable() passes over controls that are hidden or do not exist. Looking the button
        // up by name makes sure that each step has one.
        auto* footer = controller.window()->findChild<QPushButton*>(QStringLiteral("footerButton"));
        ASSERT_NE(footer, nullptr);
        EXPECT_TRUE(screenRect().contains(globalRect(footer))) << "the footer stays on screen";
        screenshot(controller.window(), QStringLiteral("welcome-%1").arg(step.name));
    }
}

// A tiling desktop stretches a window to its tile, a maximised window fills the screen and the
// owner may shrink one to its minimum: the wrapped texts follow the width and keep every line.
TEST(ScaledWindows, ResizedWindowsKeepEveryLine) {
    TempHome home;
    home.write(".config/tarnix/TarnixShell.json", R"({"scheduleLimited": true})");
    AppState state;
    state.setCreditsLast24h(1234);
    QStringList models;
    FakeUpdater updater;
    PreferencesView preferences({});
    MainWindowController main(
        state, updater, preferences, [] { return new QLabel(QStringLiteral("Models")); }, {},
        "0.1.0");
    SettingsWindowController settings(preferences);
    const WelcomeView::Sources sources = idleWelcomeSources(state, models);
    WelcomeWindowController welcome(
        state, [&] { return sources; }, {}, WelcomePolicy{},
        home.file(QStringLiteral("no-script.sh")));
    // ASSERT_TRUE only returns from this function, not from the test. A failed refresh is
    // recorded, and the remaining windows and sizes are still checked.
    const auto refreshWelcome = [&] { ASSERT_TRUE(runTask(welcome.view()->refresh())); };
    struct Window {
        const char* name;
        std::function<QWidget*()> show;
        // Each view in turn, from the first; a view may build on the one before.
        std::vector<std::function<void()>> views;
    };
    // The windows share one state and run in this order. By the time the main window appears, the
    // welcome steps have signed the owner in and switched serving on, so its tabs are measured
    // with that state.
    const Window windows[] = {
        {"welcome",
         [&] {
             welcome.show();
             return welcome.window();
         },
         {[] {},
          [&] {
              state.setSession(PersistedSession{"did:plc:x", "owner.test", {}, {}});
              models = {qwen, QStringLiteral("someone/a-custom-model-with-a-long-name")};
              refreshWelcome();
          },
          [&] {
              home.script(QStringLiteral(".tarnix/python/bin/python"), "exit 0\n");
              refreshWelcome();
          },
          [&] {
              state.setServing(true);
              refreshWelcome();
          }}},
        {"main",
         [&] {
             main.show();
             return main.window();
         },
         {[&] { main.selectTab(0); }, [&] { main.selectTab(1); }, [&] { main.selectTab(2); },
          [&] { main.selectTab(3); }}},
        {"settings",
         [&] {
             settings.show();
             return settings.window();
         },
         {[] {}}},
    };
    struct Size {
        const char* name;
        std::optional<QSize> size; // none: maximised
    };
    const QSize smallest(0, 0); // a window stops at its minimum size
    const Size sizes[] = {
        {"smallest", smallest},
        {"1024x768", QSize(1024, 768)},
        {"tile", QSize(1276, 770)},
        {"maximised", std::nullopt},
    };
    // 4 welcome views, 4 tabs and 1 settings view at 4 sizes each make 36 rounds. A view is
    // entered once and then resized, because entering it again could repeat its changes to the
    // state.
    for (const Window& entry : windows) {
        QWidget* window = entry.show();
        for (size_t view = 0; view < entry.views.size(); ++view) {
            entry.views[view]();
            for (const Size& size : sizes) {
                SCOPED_TRACE(QStringLiteral("%1 view %2 %3")
                                 .arg(entry.name)
                                 .arg(view + 1)
                                 .arg(size.name)
                                 .toStdString());
                if (size.size) {
                    // The round before may have left the window maximised, so it returns to normal
                    // first, and the frame is measured only after that has taken effect.
                    window->showNormal();
                    settle();
                    // resize() sets the size without the frame, so the frame's share comes off the
                    // screen first. With a title bar of 30 on a 1280×800 screen the limit is
                    // 1280×770 and the 1276×770 tile stays whole; on 640×400 it is reduced to
                    // 640×370.
                    const QSize frame = window->frameGeometry().size() - window->size();
                    window->resize(size.size->boundedTo(screenRect().size() - frame));
                    // move() places the frame's corner, so a window as large as the limit allows
                    // fills the screen exactly instead of hanging over an edge.
                    window->move(screenRect().topLeft());
                } else {
                    window->showMaximized();
                }
                settle();
                expectUsable(window);
                screenshot(window, QStringLiteral("resized-%1-%2-%3")
                                       .arg(entry.name)
                                       .arg(view + 1)
                                       .arg(size.name));
            }
        }
        // Leaves no maximised or visible window behind when the next one is shown and measured.
        window->showNormal();
        window->hide();
    }
}

// The other languages' longer texts narrow too: the settings form at the smallest size of its
// own window and of the main window.
TEST(ScaledWindows, TranslatedSettingsAtTheWindowsSmallestSize) {
    TempHome home;
    home.write(".config/tarnix/TarnixShell.json", R"({"scheduleLimited": true})");
    for (const QLocale& locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Made before the windows, because their texts are looked up while they are built, and
        // destroyed after them. If the translation were not found, the test would measure the
        // untranslated texts and prove nothing, hence the assertion.
        Speaking speaking(locale);
        ASSERT_TRUE(speaking.found);
        AppState state;
        FakeUpdater updater;
        PreferencesView preferences({});
        SettingsWindowController settings(preferences);
        MainWindowController main(
            state, updater, preferences, [] { return new QLabel(QStringLiteral("Models")); }, {},
            "0.1.0");
        settings.show();
        main.show();
        main.selectTab(2);
        for (QWidget* window : {settings.window(), main.window()}) {
            // A window cannot shrink below its minimum size, so asking for nothing yields the
            // smallest size the owner could drag it to in this language.
            window->resize(0, 0);
            settle();
            expectUsable(window);
        }
    }
}

TEST(ScaledWindows, AlertWithALongExplanation) {
    TempHome home;
    TrayPresenter presenter;
    Alert alert{Alert::Style::warning,
                QStringLiteral("Couldn't upload — bundle saved locally"),
                QStringLiteral("We couldn't reach the console, so the diagnostic bundle was "
                               "saved here instead:\n\n%1\n\nYou can attach it to a GitHub issue "
                               "or send it to the maintainers.")
                    .arg(home.file(".tarnix/diagnostics/tarnix-bug-report-2026-12-15.tar.gz")),
                {QStringLiteral("Show in Files"), QStringLiteral("OK")}};
    bool checked = false;
    // runTask() below does not return until the alert is answered, so the check has to be queued
    // beforehand and run from inside its event loop.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = presenter.currentAlert();
        if (!box) return;
        settle();
        expectUsable(box);
        screenshot(box, QStringLiteral("alert"));
        checked = true;
        // The click closes the box and lets the waiting task finish, so it comes last, after the
        // measuring and the picture.
        box->buttons().first()->click();
    });
    const auto chosen = runTask(presenter.alert(alert));
    ASSERT_TRUE(chosen.has_value());
    // Tells a box that was really examined from a run in which the timer found no alert open.
    EXPECT_TRUE(checked);
}
