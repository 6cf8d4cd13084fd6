#include "app/AppDelegate.h"
#include "app/AppWindows.h"
#include "app/StatusCommand.h"
#include "app/StatusService.h"
#include "core/menubar/MirroredPresenter.h"
#include "core/menubar/TextPresenter.h"
#include "platform/ActivationPolicy.h"
#include "platform/DisplayProbe.h"
#include "platform/SingleInstance.h"
#include "platform/StdinLines.h"
#include "platform/SystemLog.h"
#include "platform/TerminationSignals.h"
#include "ui/TrayPresenter.h"

#include <cstdio>
#include <memory>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSystemTrayIcon>

namespace {

// With a tray, the menu is also written to standard output when asked for, so a terminal or
// a script can follow it.
const QString printMenuOption = QStringLiteral("--print-menu");

// The menu as text, chosen by numbers typed on standard input.
std::unique_ptr<TextPresenter> textPresenter(QFile& out) {
    out.open(stdout, QIODevice::WriteOnly);
    auto presenter = std::make_unique<TextPresenter>(out);
    auto* input = new StdinLines(presenter.get());
    QObject::connect(input, &StdinLines::line, presenter.get(), &TextPresenter::handleLine);
    QObject::connect(input, &StdinLines::ended, presenter.get(), &TextPresenter::endOfInput);
    return presenter;
}

} // namespace

int main(int argc, char** argv) {
    // Scripts ask for the status over SSH too: before the display probe and the instance claim.
    if (StatusCommand::requested(argc, argv)) return StatusCommand::run(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    // Qt Gui aborts without a display, and also when the named one does not answer (a stale
    // DISPLAY over SSH); the shell then runs headless and reports its menu on standard output.
    const DisplayProbe::Outcome display = DisplayProbe::probe();
    const bool gui = display == DisplayProbe::Outcome::reachable;
    if (gui) {
        auto application = std::make_unique<QApplication>(argc, argv);
        application->setQuitOnLastWindowClosed(
            AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
        app = std::move(application);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Tarnix"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tarnix.dev"));
    if (display == DisplayProbe::Outcome::unreachable)
        SystemLog::log("tarnix: display unreachable (%@); using the terminal",
                       QString::fromLocal8Bit(DisplayProbe::describeNamed()));

    // A second launch brings the running copy's main window (or, with --settings, its
    // settings window) forward and leaves.
    const bool settingsAsked = QCoreApplication::arguments().contains(QStringLiteral("--settings"));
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
    const bool tray = gui && QSystemTrayIcon::isSystemTrayAvailable();
    if (gui) {
        windows = std::make_unique<AppWindows>(delegate.state(), delegate.supervisor(),
                                               delegate.updater(), activation);
        auto trayPresenter = std::make_unique<TrayPresenter>();
        windows->registerWith(*trayPresenter);
        presenter = std::move(trayPresenter);
        QObject::connect(&instance, &SingleInstance::activationRequested, windows.get(),
                         &AppWindows::showMain);
        QObject::connect(&instance, &SingleInstance::settingsRequested, windows.get(),
                         &AppWindows::showSettings);
    }
    std::unique_ptr<TextPresenter> printedMenu;
    std::unique_ptr<MirroredPresenter> mirrored;
    if (!tray) {
        presenter = textPresenter(standardOutput);
    } else if (QCoreApplication::arguments().contains(printMenuOption)) {
        standardOutput.open(stdout, QIODevice::WriteOnly);
        printedMenu = std::make_unique<TextPresenter>(standardOutput);
        mirrored = std::make_unique<MirroredPresenter>(*presenter, *printedMenu);
    }
    delegate.applicationDidFinishLaunching(mirrored ? *mirrored : *presenter, activation);
    if (windows) windows->connectMenu(*delegate.menu());
    StatusService statusService(delegate, instance);
    // A desktop without a tray host would leave an invisible icon: open the window instead.
    if (gui && !tray) windows->showMain();
    if (gui && settingsAsked) windows->showSettings();
    return app->exec();
}
