#include "app/AppDelegate.h"
#include "app/AppWindows.h"
#include "app/CommandLine.h"
#include "app/ControlService.h"
#include "app/LaunchOptions.h"
#include "app/StatusCommand.h"
#include "app/StatusService.h"
#include "app/WelcomeSources.h"
#include "core/control/CommandPresenter.h"
#include "core/control/ControlCommand.h"
#include "core/menubar/DesktopNotices.h"
#include "core/menubar/MirroredPresenter.h"
#include "core/menubar/SwitchingPresenter.h"
#include "core/menubar/TextPresenter.h"
#include "core/models/ModelManager.h"
#include "core/onboarding/TerminalWelcome.h"
#include "core/supervision/AgentLogTail.h"
#include "core/supervision/AgentSupervisor.h"
#include "platform/ActivationPolicy.h"
#include "platform/DesktopNotifier.h"
#include "platform/DisplayProbe.h"
#include "platform/SingleInstance.h"
#include "platform/StdinLines.h"
#include "platform/SystemLog.h"
#include "platform/TerminationSignals.h"
#include "platform/Translations.h"
#include "platform/TrayAvailability.h"
#include "ui/AppIcon.h"
#include "ui/AppIdentity.h"
#include "ui/LateTray.h"
#include "ui/MenuPanelPresenter.h"
#include "ui/TrayPresenter.h"

#include <memory>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <vector>

namespace {

// Read before anything starts: no display probe, no single-instance claim.
LaunchOptions::Parsed parseCommandLine(int argc, char** argv) {
    // The help names the program as its manual does, wherever it was started from.
    char program[] = "tarnix-shell";
    std::vector<char*> named{program};
    if (argc > 1) named.insert(named.end(), argv + 1, argv + argc);
    int count = static_cast<int>(named.size());
    const QCoreApplication app(count, named.data());
    Translations::install();
    return LaunchOptions::parse(QCoreApplication::arguments(), ControlCommand::isCommandWord);
}

// The menu as text, chosen by numbers typed on standard input.
std::unique_ptr<TextPresenter> textPresenter(QFile& out) {
    if (!out.isOpen()) out.open(stdout, QIODevice::WriteOnly);
    auto presenter = std::make_unique<TextPresenter>(out);
    auto* input = new StdinLines(presenter.get());
    QObject::connect(input, &StdinLines::line, presenter.get(), &TextPresenter::handleLine);
    QObject::connect(input, &StdinLines::ended, presenter.get(), &TextPresenter::endOfInput);
    return presenter;
}

// Without a display the welcome wizard runs in the terminal, over its own model manager.
void openWelcomeInTerminal(TextPresenter& text, AppDelegate& delegate) {
    auto* models = new ModelManager(&delegate.supervisor(), {}, &delegate);
    auto* welcome = new TerminalWelcome(text, delegate.state(),
                                        WelcomeSources::of(*models, delegate.supervisor()), {},
                                        VenvBootstrapper::standardScriptPath(), &delegate);
    // Goes after the wizard, which uses it to the end.
    models->setParent(welcome);
    text.setWindowOpener(AppWindow::welcome, [welcome](std::optional<MenuModel::Action> chosenBy) {
        welcome->open(chosenBy);
    });
}

} // namespace

int main(int argc, char** argv) {
    const LaunchOptions::Parsed parsed = parseCommandLine(argc, argv);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const LaunchOptions& options = std::get<LaunchOptions>(parsed);
    // Scripts ask for the status over SSH too: before the display probe and the instance claim.
    if (options.status) return StatusCommand::run(argc, argv, options.json);
    // `tarnix-shell pause` and the other commands: the same, for the running copy to carry out.
    if (!options.command.isEmpty()) return CommandLine::run(argc, argv, options.command);
    std::unique_ptr<QCoreApplication> app;
    // Qt Gui aborts without a display, and also when the named one does not answer (a stale
    // DISPLAY over SSH); the shell then runs headless and reports its menu on standard output.
    const DisplayProbe::Result probed = DisplayProbe::probe();
    const DisplayProbe::Outcome display = probed.outcome;
    const bool gui = display == DisplayProbe::Outcome::reachable;
    // Where only one of the displays named works, Qt is told which: its own guess could be the
    // other, and a failed platform aborts.
    if (!probed.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", probed.platform);
    if (gui) {
        auto application = std::make_unique<QApplication>(argc, argv);
        // Programs started from here (the browser, the agent) make their own choice.
        if (!probed.platform.isEmpty()) qunsetenv("QT_QPA_PLATFORM");
        application->setQuitOnLastWindowClosed(
            AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
        app = std::move(application);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    Translations::install();
    AppIdentity::apply();
    QCoreApplication::setOrganizationDomain(QStringLiteral("tarnix.dev"));
    if (display == DisplayProbe::Outcome::unreachable)
        SystemLog::warning("tarnix: display unreachable (%@); using the terminal",
                           QString::fromLocal8Bit(DisplayProbe::describeNamed()));

    // A second launch brings the running copy's main window (or, with --settings, its
    // settings window) forward and leaves.
    const bool settingsAsked = options.settings;
    SingleInstance instance;
    if (!instance.claim(settingsAsked ? SingleInstance::Request::openSettings
                                      : SingleInstance::Request::activate))
        return 0;

    AppDelegate delegate;
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminateRequested, app.get(),
                     &QCoreApplication::quit);
    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);

    LinuxActivationPolicy activation;
    QFile standardOutput;
    std::unique_ptr<StatusPresenter> presenter;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<TrayAvailability> trayHost;
    if (gui)
        trayHost = std::make_unique<TrayAvailability>(TrayAvailabilityPolicy{
            .xembed = QGuiApplication::platformName() == QStringLiteral("xcb")});
    const bool tray = trayHost && trayHost->available();
    if (gui) {
        windows = std::make_unique<AppWindows>(delegate.state(), delegate.supervisor(),
                                               delegate.updater(), activation);
        // The tray icon is made only where a host is: Qt keeps its first answer about the
        // D-Bus tray, so an icon made early would miss a host that starts later.
        auto desktop =
            tray ? std::make_unique<TrayPresenter>(nullptr, TrayMenuPolicy{},
                                                   trayHost->statusNotifierHost()
                                                       ? TrayPresenter::Protocol::statusNotifier
                                                       : TrayPresenter::Protocol::xembed)
                 : std::make_unique<DesktopPresenter>();
        windows->registerWith(*desktop);
        presenter = std::move(desktop);
        QObject::connect(&instance, &SingleInstance::activationRequested, windows.get(),
                         &AppWindows::showMain);
        QObject::connect(&instance, &SingleInstance::settingsRequested, windows.get(),
                         &AppWindows::showSettings);
    }
    std::unique_ptr<TextPresenter> printedMenu;
    std::unique_ptr<MirroredPresenter> mirrored;
    // Without a tray host the main window carries the menu, and the terminal follows it.
    std::unique_ptr<MenuPanelPresenter> panel;
    std::unique_ptr<MirroredPresenter> panelAndText;
    // The terminal's typed words run as commands.
    TextPresenter* terminal = nullptr;
    if (!gui) {
        auto text = textPresenter(standardOutput);
        openWelcomeInTerminal(*text, delegate);
        terminal = text.get();
        presenter = std::move(text);
    } else if (!tray) {
        panel = std::make_unique<MenuPanelPresenter>();
        windows->showMenuInMain(*panel);
        printedMenu = textPresenter(standardOutput);
        panelAndText = std::make_unique<MirroredPresenter>(*panel, *printedMenu);
        mirrored = std::make_unique<MirroredPresenter>(*presenter, *panelAndText);
    } else if (options.printMenu) {
        printedMenu = textPresenter(standardOutput);
        mirrored = std::make_unique<MirroredPresenter>(*presenter, *printedMenu);
    }
    SwitchingPresenter shown(mirrored ? *mirrored : *presenter);
    // A tray host that appears later takes the menu; the window's panel keeps following it.
    std::unique_ptr<MirroredPresenter> trayAndPanel;
    std::unique_ptr<LateTray> lateTray;
    if (gui && !tray)
        lateTray = std::make_unique<LateTray>(
            *trayHost, shown, [&](TrayPresenter& late) -> StatusPresenter& {
                windows->registerWith(late);
                trayAndPanel = std::make_unique<MirroredPresenter>(late, *panelAndText);
                return *trayAndPanel;
            });
    // Commands from scripts see the menu's alerts as their outcome; the owner's screen does not.
    CommandPresenter commands(shown);
    // Without a display there is no icon to pulse, so nothing needs a beat every second.
    delegate.applicationDidFinishLaunching(commands, activation,
                                           {.menuBar = {.beatOnChange = !gui}});
    DesktopNotifier notifier;
    if (windows) {
        notifier.setIcon(AppIcon::themeName(), AppIcon::noticeImage());
        QObject::connect(&notifier, &DesktopNotifier::opened, windows.get(),
                         &AppWindows::showSubject);
    }
    DesktopNotices notices(notifier, [] { return AgentLogTail::lastErrorLine(); });
    // Queued after the start task, which loads the session first: a session found at launch is
    // not a sign-in.
    QTimer::singleShot(0, &notices, [&] {
        notices.follow(*delegate.menu(), delegate.updater(), delegate.state());
    });
    if (windows) windows->connectMenu(*delegate.menu());
    StatusService statusService(delegate, instance, notifier);
    ControlService control(delegate, commands, instance, statusService);
    for (TextPresenter* text : {terminal, printedMenu.get()})
        if (text)
            text->setCommandHandler([&control, text](const QString& line) {
                control.typed(line, [text](const QString& out) { text->print(out); });
            });
    // The main window, in a terminal: the status and the commands that do what its tabs do.
    if (terminal)
        terminal->setWindowOpener(AppWindow::main, [&control, terminal](auto) {
            control.showMain([terminal](const QString& out) { terminal->print(out); });
        });
    // A desktop without a tray host would leave an invisible icon: open the window instead.
    if (gui && !tray) windows->showMain();
    // A watcher that never lists the item has no panel showing it: the window takes the menu
    // as where no tray is, and the icon stays for a panel that may yet show it.
    std::unique_ptr<MirroredPresenter> unseenTray;
    if (tray && trayHost->statusNotifierHost())
        trayHost->checkItemListed([&](bool listed) {
            if (listed) {
                SystemLog::log("tarnix: a panel lists the tray icon");
                return;
            }
            SystemLog::log("tarnix: no panel lists the tray icon; the window shows the menu");
            panel = std::make_unique<MenuPanelPresenter>();
            windows->showMenuInMain(*panel);
            unseenTray = std::make_unique<MirroredPresenter>(shown.current(), *panel);
            shown.switchTo(*unseenTray);
            windows->showMain();
        });
    if (gui && settingsAsked) windows->showSettings();
    return app->exec();
}
